/*
 * Describes, as compile-time constants, how the suite's records are stored in SQLite tables, and
 * hands those descriptions out. Each record's members become an array of field descriptors;
 * together with its key columns and its primary key they form one RecordTable constant.
 * RecordTableOf leads from a record type to that constant for code that reads rows, while kTables
 * lists the same constants for AllRecordTables and for RecordTablesSql, which writes the schema
 * text: first the tables, then the indexes of kIndices. A new record therefore needs its
 * descriptors, a table constant, an entry in kTables and a RecordTableOf specialisation, and an
 * index too if it is searched by something other than its primary key. The data is constant and
 * nothing here opens a database.
 */
#include "suite/RecordTables.h"

namespace qk::suite {

namespace {

// ---- RegBem ----------------------------------------------------------------------------
#define F(member) QK_FIELD(RegBem, member)
// The column name, the offset and the kind all come from the member itself, so an entry cannot
// drift from the struct. An int16 member gives one INTEGER column, an int32[3] member called X
// gives X_0, X_1 and X_2. The price is that renaming a member renames its column: against a
// database made earlier, a read of selected columns would leave the field zero, and a read of
// whole rows would raise ColumnFault.
constexpr FieldDesc kRegBem[] = {
    F(Atributos), F(CodBem), F(Especie), F(Tipo), F(Adicao), F(Plaqueta), F(IdPrincipal),
    F(Filial), F(ContaPatrimonial), F(ContaGerencial), F(Planta), F(Local), F(DataAquisicao),
    F(DataBaixa), F(Quantidade), F(Descricao), F(Complemento), F(Historico), F(DataInicioUso),
    F(DataGarantia), F(DataManutencao), F(Var2213), F(Var1019), F(Var1020), F(Vinculo),
    F(Var1021), F(Fornecedor), F(NotaFiscal), F(ModeloDocumento), F(Serie), F(Marca),
    F(Modelo), F(Ano), F(Livro), F(Pagina), F(ValoresProprios), F(Taxa),
    F(TaxaMoedaEstrangeira), F(Var1040), F(Var1041), F(Var1042), F(Var1043), F(Var1044),
    F(Var1045), F(Var1046), F(Var1047), F(ValorIcms), F(Var1048), F(Var1049), F(Var1050),
    F(Var1051), F(Var1052), F(SegundaFilial), F(Var1053), F(ContaPatrimonialInclusao),
    F(ContaGerencialInclusao), F(Var1056), F(Var1057), F(IdBem), F(CodExtra1), F(CodExtra2),
    F(ChaveTextos), F(Var1060), F(Var1061), F(Residual), F(Var1063), F(Var2214),
    F(ConsultaTransacoes), F(IndicadorCredito), F(BaseCredito), F(GrupoBem), F(OrigemBem),
    F(UtilizacaoBem), F(CstPis), F(CstCofins), F(TaxaPisCofins1), F(TaxaPisCofins2),
    F(MesesCredito), F(Campo1304), F(Var1066), F(Var1067), F(Var2211), F(Var2212),
    F(MesPisCofins),
};
#undef F
// Primary keys are plain strings, which the compiler does not check against the descriptors. Each
// must be the name of a key column or of a field that makes a single column; an array member
// exists in the table only as Name_0, Name_1 and so on, so its bare name would not be a column.
constexpr const char* kRegBemKey[] = {"IdBem"};

// ---- RegTransacao ----------------------------------------------------------------------
#define F(member) QK_FIELD(RegTransacao, member)
// F is defined anew for each record and undefined after its list, because redefining a macro with
// a different body is an error. Copying a list for another record means changing the record's name
// in the #define as well, or the offsets would be those of the wrong struct.
constexpr FieldDesc kRegTransacao[] = {
    F(Data), F(Atributos), F(IdBem), F(FilialOrigem), F(ContaPatrimonialOrigem),
    F(ContaGerencialOrigem), F(PlantaOrigem), F(LocalOrigem), F(FilialDestino),
    F(ContaPatrimonialDestino), F(ContaGerencialDestino), F(PlantaDestino), F(LocalDestino),
    F(Var1511), F(Historico), F(Complemento), F(Var1514), F(Var1515), F(Var1516),
    F(Montantes), F(Valores), F(IdTransacao),
};
#undef F
// IdTransacao is a field of the record, so the table needs no key column. Finding the transactions
// of one asset does not go through this key but through the index RegTransacaoPorBem, which starts
// with IdBem and goes on with Data.
constexpr const char* kRegTransacaoKey[] = {"IdTransacao"};

// ---- RegValoresCalculados --------------------------------------------------------------
#define F(member) QK_FIELD(RegValoresCalculados, member)
// The entries follow the members' offsets, as RecordTable.fields asks, not the numbers in their
// names: Var1087 stands before Var1076. Do not sort them by name.
constexpr FieldDesc kRegValoresCalculados[] = {
    F(Var1070), F(Var1071), F(Var1072), F(Var1073), F(Var1074), F(Var1075), F(Var1078),
    F(Var1079), F(Var1080), F(Var1087), F(Var1076), F(Var1077), F(Var1081), F(Var1084),
    F(Var1085), F(Var1086), F(Campo246), F(Campo254), F(Var2401),
};
#undef F
// The record itself holds neither the asset nor the month, so both are columns beside its fields.
// RecordBuilder ignores columns that are no field, so a SELECT * still works, but a caller that
// needs these two must read them from the statement itself.
constexpr KeyColumn kRegValoresCalculadosKeys[] = {{"IdBem", "INTEGER"}, {"Mes", "INTEGER"}};
// One row for each pair of asset and month. With IdBem first, the key finds the months of one
// asset quickly; a search by month alone is served by the index RegValoresCalculadosPorMes, which
// has the two columns the other way round.
constexpr const char* kRegValoresCalculadosKey[] = {"IdBem", "Mes"};

// ---- RegContaPlano ---------------------------------------------------------------------
#define F(member) QK_FIELD(RegContaPlano, member)
// Indicadores goes through QK_LETTERS_FIELD because QK_FIELD would make a char array a text, which
// keeps its last byte for the NUL. In an array of four letters, SNSN would then come back as SNS;
// as letters the four are kept.
constexpr FieldDesc kRegContaPlano[] = {
    F(Id), F(IdTitulo), F(IdParceiro), F(Classificacao), F(Codigo), F(Descricao), F(Tipo),
    F(Campo111), F(Documento), F(ChaveCurta), QK_LETTERS_FIELD(RegContaPlano, Indicadores),
};
#undef F
// Plano is the chart's letter. It chooses the chart a row belongs to and has no place in the
// record's bytes.
constexpr KeyColumn kRegContaPlanoKeys[] = {{"Plano", "TEXT"}};
// The key joins a column outside the record, Plano, with a field of it, Id. The same Id can
// therefore appear once in each chart, and a query by Id alone may give several rows.
constexpr const char* kRegContaPlanoKey[] = {"Plano", "Id"};

// ---- RegContaPatrimonial ---------------------------------------------------------------
#define F(member) QK_FIELD(RegContaPatrimonial, member)
// IdContaContabil is a field, and not the number that identifies the row: that one is the key
// column IdConta below.
constexpr FieldDesc kRegContaPatrimonial[] = {
    F(Atributos), F(IdContaContabil), F(Var1600), F(Taxa1), F(Var1602), F(Var1603),
    F(Taxa2), F(Taxa3), F(Var1606), F(Var1607), F(Var1608), F(Var1609),
};
#undef F
constexpr KeyColumn kRegContaPatrimonialKeys[] = {{"IdConta", "INTEGER"}};
// IdConta is no member of the record, so whoever reads a list of these rows has to keep the
// IdConta column next to each record it builds.
constexpr const char* kRegContaPatrimonialKey[] = {"IdConta"};

// ---- RegContaParalela ------------------------------------------------------------------
constexpr FieldDesc kRegContaParalela[] = {
    QK_FIELD(RegContaParalela, Descricao1),
    QK_FIELD(RegContaParalela, Descricao2),
};
// Two key columns, because the record holds just two descriptions and nothing that says whose they
// are.
constexpr KeyColumn kRegContaParalelaKeys[] = {{"Plano", "TEXT"}, {"IdConta", "INTEGER"}};
constexpr const char* kRegContaParalelaKey[] = {"Plano", "IdConta"};

// ---- ItemPlantaLocal -------------------------------------------------------------------
// The own code is read as 13 or as 10 characters and the description as 50 or as 100:
// kept to what the narrower readers see, so that every reader sees the same text.
#define F(member) QK_FIELD(ItemPlantaLocal, member)
// The two narrowed texts lose one more byte to the NUL: CodigoProprio, 10 wide, holds at most 9
// characters and Descricao, 50 wide, at most 49. A code ABCDEFGHIJKL in the database reaches the
// record as ABCDEFGHI. The rest of each member's span stays zero, since the builder clears the
// record first. A width larger than the member does not compile.
constexpr FieldDesc kItemPlantaLocal[] = {
    F(Numero), F(Codigo), QK_TEXT_FIELD(ItemPlantaLocal, CodigoProprio, 10), F(Tipo),
    QK_TEXT_FIELD(ItemPlantaLocal, Descricao, 50), F(IdRequerente), F(IdLocalizacao), F(Id),
};
#undef F
// Numero is unique only within one Tipo, so a look-up has to give both. Id is an ordinary field
// here, and the table does not enforce that it is unique.
constexpr const char* kItemPlantaLocalKey[] = {"Tipo", "Numero"};

// ---- RegRequerente ---------------------------------------------------------------------
constexpr FieldDesc kRegRequerente[] = {
    QK_FIELD(RegRequerente, Var1353),
    QK_FIELD(RegRequerente, Var1357),
    QK_FIELD(RegRequerente, Var1354),
};
constexpr KeyColumn kRegRequerenteKeys[] = {{"IdRequerente", "INTEGER"}};
constexpr const char* kRegRequerenteKey[] = {"IdRequerente"};

// ---- RegFilial -------------------------------------------------------------------------
constexpr FieldDesc kRegFilial[] = {
    QK_FIELD(RegFilial, Codigo),
    QK_FIELD(RegFilial, Nome),
};
// Shared by the tables of RegFilial, RegEmpresa and DadosComplementaresFilial. A change to this
// column or to its type changes the three of them.
constexpr KeyColumn kFilialKeys[] = {{"Filial", "INTEGER"}};
constexpr const char* kFilialKey[] = {"Filial"};

// ---- RegEmpresa ------------------------------------------------------------------------
#define F(member) QK_FIELD(RegEmpresa, member)
// The branch that selects the row is the key column Filial, which comes from outside the record.
// CodigoFilial is a member with its own column, and the different names keep the two apart.
constexpr FieldDesc kRegEmpresa[] = {
    F(Var885), F(CodigoFilial), F(Var862), F(Var864), F(Var884), F(Var874), F(Var876),
    F(Var868), F(Var866), F(Var867), F(TextoFilial), F(Var880), F(Var870), F(Var871),
    F(Var872), F(Var873), F(Var875), F(Var877), F(Var878), F(Var879), F(Var886), F(Var882),
    F(Var883), F(Var869), F(Var865), F(Var881), F(Var890), F(Var887), F(Var889),
    F(MesIntegracao),
};
#undef F

// ---- RegHistorico ----------------------------------------------------------------------
#define F(member) QK_FIELD(RegHistorico, member)
constexpr FieldDesc kRegHistorico[] = {
    F(Var2151), F(Var2152), F(Texto), F(Var2154), F(TextoCurto),
};
#undef F
// Codigo can serve as the key column's name because no member of RegHistorico is called so;
// compare RegEspecie, where the name is taken.
constexpr KeyColumn kRegHistoricoKeys[] = {{"Codigo", "INTEGER"}};
constexpr const char* kRegHistoricoKey[] = {"Codigo"};

// ---- RegPropriedades -------------------------------------------------------------------
#define F(member) QK_FIELD(RegPropriedades, member)
// This table gets neither key columns nor a primary key. Nothing in its description tells one row
// from another or stops a second one from being inserted.
constexpr FieldDesc kRegPropriedades[] = {
    F(NomeIndiceUfir), F(Atributos), F(MesReferencia), F(MascaraEspecie), F(ForcaIndice),
    F(TipoChave),
};
#undef F

// ---- RegSelecaoEmpresa -----------------------------------------------------------------
constexpr FieldDesc kRegSelecaoEmpresa[] = {QK_FIELD(RegSelecaoEmpresa, ArquivoPropriedades)};

// ---- DadosComplementaresFilial ---------------------------------------------------------
constexpr FieldDesc kDadosComplementaresFilial[] = {QK_FIELD(DadosComplementaresFilial, Var863)};

// ---- DEF_FILIAIS_ATIVAS ----------------------------------------------------------------
// The flags are one BLOB of 1000 bytes, flag i for the branch key i.
constexpr FieldDesc kDEF_FILIAIS_ATIVAS[] = {
    QK_FIELD(DEF_FILIAIS_ATIVAS, iFilialUnica),
    QK_FIELD(DEF_FILIAIS_ATIVAS, FiliaisAtivas),
};
constexpr KeyColumn kDEF_FILIAIS_ATIVASKeys[] = {{"Usuario", "INTEGER"}};
// One row per user: the flags of all branches are in a single BLOB, so changing one branch's flag
// means writing the whole BLOB again.
constexpr const char* kDEF_FILIAIS_ATIVASKey[] = {"Usuario"};

// ---- RegTextoBem -----------------------------------------------------------------------
constexpr FieldDesc kRegTextoBem[] = {
    QK_FIELD(RegTextoBem, Texto),
};
constexpr KeyColumn kRegTextoBemKeys[] = {{"ChaveBem", "INTEGER"}, {"Ordem", "INTEGER"}};
// An asset's text may take several rows. Ordem numbers them under one ChaveBem, and a reader has
// to sort by it, since SQL promises no order without ORDER BY.
constexpr const char* kRegTextoBemKey[] = {"ChaveBem", "Ordem"};

// ---- ItemHistoricoPisCofins, BemSemCiap ----------------------------------------------
#define F(member) QK_FIELD(ItemHistoricoPisCofins, member)
// Excluido is declared as letters, so each of its bytes can carry a letter. As a text the last
// byte would be the NUL, and a member of one byte would have no room for a letter at all.
constexpr FieldDesc kItemHistoricoPisCofins[] = {
    F(IndicadorCredito), F(BaseCredito), F(GrupoBem), F(OrigemBem), F(UtilizacaoBem), F(CstPis),
    F(CstCofins), F(TaxaPisCofins1), F(TaxaPisCofins2), F(MesesCredito), F(Campo28), F(Campo30),
    F(Campo32), F(Mes), QK_LETTERS_FIELD(ItemHistoricoPisCofins, Excluido),
};
#undef F
// The same two columns as RegTextoBem has, but kept as a constant of its own, so either table can
// change without the other.
constexpr KeyColumn kItemHistoricoPisCofinsKeys[] = {{"ChaveBem", "INTEGER"}, {"Ordem", "INTEGER"}};
constexpr const char* kItemHistoricoPisCofinsKey[] = {"ChaveBem", "Ordem"};

// The record is nothing but the asset's number, so the table works as a set: what matters is
// whether a row for the asset exists, and the primary key keeps an asset from being entered twice.
constexpr FieldDesc kBemSemCiap[] = {QK_FIELD(BemSemCiap, IdBem)};
constexpr const char* kBemSemCiapKey[] = {"IdBem"};

// ---- RegCreditoPisCofins346, RegCreditoPisCofins358 ------------------------------------
#define F(member) QK_FIELD(RegCreditoPisCofins346, member)
// The 346 and 358 records look alike but need separate lists. The 358 record has Mes and Var10046
// in addition, so the members behind them may sit at other offsets, and each list takes them from
// its own struct.
constexpr FieldDesc kRegCreditoPisCofins346[] = {
    F(Campo0), F(Var10039), F(Var10011), F(Var10040), F(Var10041), F(Var10042), F(CodigoPis),
    F(Pis16), F(TaxaPis), F(Pis48), F(CodigoCofins), F(Cofins16), F(TaxaCofins), F(Cofins48),
    F(ContaContabil), F(ContaGerencial), F(Descricao), F(Filial),
};
#undef F
#define F(member) QK_FIELD(RegCreditoPisCofins358, member)
// Mes and Var10046 are the two members the 346 record does not have. A field added to one of the
// records does not reach the other's list by itself.
constexpr FieldDesc kRegCreditoPisCofins358[] = {
    F(Campo0), F(Var10039), F(Var10011), F(Var10040), F(Mes), F(Var10041), F(Var10042),
    F(Var10046), F(CodigoPis), F(Pis16), F(TaxaPis), F(Pis48), F(CodigoCofins), F(Cofins16),
    F(TaxaCofins), F(Cofins48), F(ContaContabil), F(ContaGerencial), F(Descricao), F(Filial),
};
#undef F
// Used by both credit tables. The month of the key is called MesCalculo because the 358 record
// already has a column Mes, and SQLite refuses a table with two columns of the same name, whatever
// their case.
constexpr KeyColumn kCreditoPisCofinsKeys[] = {{"MesCalculo", "INTEGER"}, {"Ordem", "INTEGER"}};
constexpr const char* kCreditoPisCofinsKey[] = {"MesCalculo", "Ordem"};

// ---- RegEspecie ------------------------------------------------------------------------
constexpr FieldDesc kRegEspecie[] = {
    QK_FIELD(RegEspecie, Codigo),
    QK_FIELD(RegEspecie, CodigoFormatado),
    QK_FIELD(RegEspecie, Descricao),
};
// Used for RegMunicipio, whose members are Nome, Numero and Uf, so that Codigo is free as a key
// column there.
constexpr KeyColumn kCodigoKeys[] = {{"Codigo", "INTEGER"}};
constexpr const char* kCodigoKey[] = {"Codigo"};
// The species table's key column would clash with the code text's column: it is named
// CodigoEspecie.
constexpr KeyColumn kRegEspecieKeys[] = {{"CodigoEspecie", "INTEGER"}};
// This must follow the name of the key column. With Codigo here, the primary key would fall on the
// member's column instead of the number that selects the species.
constexpr const char* kRegEspecieKey[] = {"CodigoEspecie"};

// ---- RegLocalizacao --------------------------------------------------------------------
#define F(member) QK_FIELD(RegLocalizacao, member)
constexpr FieldDesc kRegLocalizacao[] = {
    F(Codigo), F(Var1401), F(Var1402), F(Var1403), F(Var1404), F(Var1405), F(Municipio),
};
#undef F
constexpr KeyColumn kRegLocalizacaoKeys[] = {{"IdLocalizacao", "INTEGER"}};
// The record's own Codigo is not what identifies the row; it is a field like the others and may
// repeat as far as the table is concerned.
constexpr const char* kRegLocalizacaoKey[] = {"IdLocalizacao"};

// ---- RegMunicipio ----------------------------------------------------------------------
constexpr FieldDesc kRegMunicipio[] = {
    QK_FIELD(RegMunicipio, Nome),
    QK_FIELD(RegMunicipio, Numero),
    QK_FIELD(RegMunicipio, Uf),
};

// ---- PropriedadesEmpresa, PropriedadesFilial -------------------------------------------
constexpr FieldDesc kPropriedadesEmpresa[] = {QK_FIELD(PropriedadesEmpresa, Mes)};
constexpr FieldDesc kPropriedadesFilial[] = {
    QK_FIELD(PropriedadesFilial, Configuracao),
    QK_FIELD(PropriedadesFilial, Campo602),
    QK_FIELD(PropriedadesFilial, Campo604),
};
// Each branch can have several rows, one for each Dia. With Filial first, the primary key also
// serves a search for one branch over a range of days.
constexpr KeyColumn kPropriedadesFilialKeys[] = {{"Filial", "INTEGER"}, {"Dia", "INTEGER"}};
constexpr const char* kPropriedadesFilialKey[] = {"Filial", "Dia"};

// ---- ConfiguracaoPlanoQK ---------------------------------------------------------------
constexpr FieldDesc kConfiguracaoPlanoQK[] = {
    QK_FIELD(ConfiguracaoPlanoQK, UsaChaveCurta),
    QK_FIELD(ConfiguracaoPlanoQK, ClassificacaoClientes),
    QK_FIELD(ConfiguracaoPlanoQK, ClassificacaoOutros),
    QK_FIELD(ConfiguracaoPlanoQK, ModoCadastro),
};

// ---- MesProcessamento, ComplementoResumo, ComplementoListaBem -----------------------------
constexpr FieldDesc kMesProcessamento[] = {QK_FIELD(MesProcessamento, Mes)};
#define F(member) QK_FIELD(ComplementoResumo, member)
// The primary key finds a row by its transaction. A search by Grupo would have to go through the
// whole table, which is why kIndices has ComplementoResumoPorGrupo for it.
constexpr FieldDesc kComplementoResumo[] = {
    F(IdTransacao), F(ValorEmIndice), F(DepreciacaoAcumuladaEmIndice), F(DepreciacaoMes), F(Grupo),
};
#undef F
constexpr const char* kComplementoResumoKey[] = {"IdTransacao"};
#define F(member) QK_FIELD(ComplementoListaBem, member)
constexpr FieldDesc kComplementoListaBem[] = {
    F(IdBem), F(Valor2), F(ValorIndice1), F(ValorEmIndice), F(ValorIndice2), F(DepreciacaoEmIndice),
};
#undef F
constexpr const char* kComplementoListaBemKey[] = {"IdBem"};

// ---- RegInventario ---------------------------------------------------------------------
constexpr FieldDesc kRegInventario[] = {
    QK_FIELD(RegInventario, Situacao),
    QK_FIELD(RegInventario, IdBem),
    QK_FIELD(RegInventario, Texto),
};
// Chave is a column to search by and is left out of the primary key, so several rows of one
// Arquivo may have the same Chave.
constexpr KeyColumn kRegInventarioKeys[] = {{"Arquivo", "TEXT"}, {"Chave", "TEXT"}, {"IdRegistro", "INTEGER"}};
// IdRegistro is unique only within one Arquivo; a look-up needs both.
constexpr const char* kRegInventarioKey[] = {"Arquivo", "IdRegistro"};

// ---- ZEZU server: each record whole in the column "Registro" ---------------------------
template <class Record>
constexpr FieldDesc kInteiro[] = {{"Registro", 0, FieldKind::Bytes, sizeof(Record), 1}};
// These records are kept as one BLOB, as long as the struct: a record of 200 bytes is a single
// field at offset 0 with width 200. No text or number in it is converted, so the struct's layout
// is itself the storage format, and changing a member would change the meaning of rows already
// stored. Since SQL cannot search inside the BLOB, whatever selects a row has to be a column
// beside it.
constexpr KeyColumn kParceiroKeys[] = {{"IdParceiro", "INTEGER"}};
constexpr const char* kParceiroKey[] = {"IdParceiro"};
// Texto1 and Texto2 stand outside the BLOB so that a query can filter or sort by them. They are
// not part of the primary key, which for this table too is IdParceiro alone.
constexpr KeyColumn kPrincipalZEZUKeys[] = {{"IdParceiro", "INTEGER"}, {"Texto1", "TEXT"}, {"Texto2", "TEXT"}};
// Shared by RegZEZUTaxas, _REG_DF_ZEZU_CONTATOPS and _Reg_InfoExtras_PS, whose rows are found by a
// single number.
constexpr KeyColumn kChaveKeys[] = {{"Chave", "INTEGER"}};
constexpr const char* kChaveKey[] = {"Chave"};
constexpr KeyColumn kContatoZEZUKeys[] = {{"IdParceiro", "INTEGER"}, {"Indice", "INTEGER"}};
// A partner may have several contacts, told apart by Indice; IdParceiro alone selects the whole
// group.
constexpr const char* kContatoZEZUKey[] = {"IdParceiro", "Indice"};
constexpr KeyColumn kNumeroKeys[] = {{"Numero", "INTEGER"}};
constexpr const char* kNumeroKey[] = {"Numero"};
constexpr KeyColumn kListaLetraKeys[] = {{"Letra", "TEXT"}, {"Ordem", "INTEGER"}};
// Ordem starts afresh under each letter as far as the key is concerned: the rows A, 1 and B, 1 can
// both exist.
constexpr const char* kListaLetraKey[] = {"Letra", "Ordem"};

// ---- RegCalculoMensal, RegMovimentoBem, RegCalculoBem ----------------------------------
#define F(member) QK_FIELD(RegCalculoMensal, member)
// This list also describes the table of RegCalculoSocietario, with offsets taken from
// RegCalculoMensal. The two structs must therefore keep the same layout: a member moved or added
// in one alone would make the other's rows land in the wrong bytes.
constexpr FieldDesc kRegCalculoMensal[] = {
    F(Filial), F(Campo2), F(ContaPatrimonial), F(ContaGerencial), F(Texto12), F(Texto44), F(Mes),
    F(Valores), F(Campo170), F(Campo174), F(Campo178),
};
#undef F
// The four columns are members of the record, so no key column is needed. Filial comes third, and
// a search that gives only the branch cannot use this order; the index RegCalculoMensalPorFilial
// starts with Filial for that purpose.
constexpr const char* kRegCalculoMensalKey[] = {"ContaPatrimonial", "ContaGerencial", "Filial", "Mes"};

#define F(member) QK_FIELD(RegMovimentoBem, member)
constexpr FieldDesc kRegMovimentoBem[] = {
    F(Mes), F(Atributos), F(IdBem), F(Moeda), F(PrimeiraBaixa), F(PrimeiraTransferencia),
    F(QuantidadeBaixas), F(QuantidadeTransferencias), F(Filial), F(ContaPatrimonial),
    F(ContaGerencial), F(ContaPatrimonialAnterior), F(ContaGerencialAnterior),
};
#undef F
// IdMovimento exists only in the table and gives each row an identity. An asset can have more than
// one movement in a month, so Mes and IdBem could not be the primary key without forbidding that.
constexpr KeyColumn kRegMovimentoBemKeys[] = {{"IdMovimento", "INTEGER"}};
constexpr const char* kRegMovimentoBemKey[] = {"IdMovimento"};

#define F(member) QK_FIELD(RegCalculoBem, member)
constexpr FieldDesc kRegCalculoBem[] = {
    F(Atributos), F(Moeda), F(Mes), F(ContaPatrimonial), F(ContaGerencial), F(Filial), F(Valores),
    F(MesTransacao), F(IdTransacao), F(ContaPatrimonialTransacao), F(ContaGerencialTransacao),
    F(FilialTransacao), F(IdBem),
};
#undef F
// IdCalculo is a number of the table, not a member, and a record built from a row does not carry
// it.
constexpr KeyColumn kRegCalculoBemKeys[] = {{"IdCalculo", "INTEGER"}};
constexpr const char* kRegCalculoBemKey[] = {"IdCalculo"};

#define F(member) QK_FIELD(RegEntradaBem, member)
constexpr FieldDesc kRegEntradaBem[] = {
    F(Data), F(Tipo), F(Filial), F(ContaPatrimonial), F(ContaGerencial), F(Valores), F(IdBem), F(Atributos),
};
#undef F
// Mes is there to select rows; the primary key is IdCalculo alone, so one month can have many
// entries.
constexpr KeyColumn kRegEntradaBemKeys[] = {{"IdCalculo", "INTEGER"}, {"Mes", "INTEGER"}};
constexpr const char* kRegEntradaBemKey[] = {"IdCalculo"};

// ---- Accounting entries and their postings ---------------------------------------------
#define F(member) QK_FIELD(RegLancamento, member)
constexpr FieldDesc kRegLancamento[] = {
    F(Flags), F(Data), F(Conta), F(Filial), F(ContaDebito), F(ContaCredito), F(ContaGerencial),
    F(Historico), F(Campo24), F(Chave), F(Complemento), F(Contabiliza), F(Campo287), F(Valor), F(Id),
    F(ResultadoLancamento), F(ResultadoGerencial),
};
#undef F
constexpr KeyColumn kRegLancamentoKeys[] = {{"Arquivo", "TEXT"}, {"Ordem", "INTEGER"}, {"Lancamento", "INTEGER"}};
// Id is a member of the record and Arquivo is not. Ordem and Lancamento, the other two key
// columns, are not made unique by this key.
constexpr const char* kRegLancamentoKey[] = {"Arquivo", "Id"};

#define F(member) QK_FIELD(RegIntegracaoContabil, member)
constexpr FieldDesc kRegIntegracaoContabil[] = {
    F(Valor), F(Campo16), F(Filial), F(Data), F(ContaDebito), F(ContaCredito), F(Historico), F(Complemento),
};
#undef F
// The record holds neither the code nor the month of the entry. ItemRateioGerencial begins its key
// with the same two columns, so the same pair of values can be used to search both tables.
constexpr KeyColumn kChaveIntegracaoKeys[] = {{"Codigo", "INTEGER"}, {"Mes", "INTEGER"}};
constexpr const char* kChaveIntegracaoKey[] = {"Codigo", "Mes"};

#define F(member) QK_FIELD(ItemRateioGerencial, member)
constexpr FieldDesc kItemRateioGerencial[] = {F(Valor), F(Conta), F(ContaGerencial)};
#undef F
constexpr KeyColumn kItemRateioGerencialKeys[] = {{"Codigo", "INTEGER"}, {"Mes", "INTEGER"}, {"Ordem", "INTEGER"}};
// Codigo and Mes select a group of rows and Ordem numbers the rows in it. As the first two columns
// lead the key, the whole group is found without a pass over the table.
constexpr const char* kItemRateioGerencialKey[] = {"Codigo", "Mes", "Ordem"};

#define F(member) QK_FIELD(RelacionamentoContaGerencial, member)
constexpr FieldDesc kRelacionamentoContaGerencial[] = {F(ContaContabil), F(ContaGerencial), F(Filial)};
#undef F
constexpr KeyColumn kOrdemKeys[] = {{"Ordem", "INTEGER"}};
// The record has no number of its own, so its place serves as the primary key, unlike the tables
// below that have Ordem as a column but Id as their key.
constexpr const char* kOrdemKey[] = {"Ordem"};
// ---- RegTaxaEspecial, Registro144, ValorIndiceMoeda -------------------------------------
#define F(member) QK_FIELD(RegTaxaEspecial, member)
constexpr FieldDesc kRegTaxaEspecial[] = {
    F(Mes), F(Atributos), F(IdDono), F(Taxa1), F(Taxa2), F(Taxa3), F(Taxa4),
};
#undef F
// IdTaxa identifies the row because the members do not have to: as far as the table is concerned,
// the same IdDono may have several rates, even in one month.
constexpr KeyColumn kRegTaxaEspecialKeys[] = {{"IdTaxa", "INTEGER"}};
constexpr const char* kRegTaxaEspecialKey[] = {"IdTaxa"};

#define F(member) QK_FIELD(Registro144, member)
// As in RegValoresCalculados, the order is that of the offsets and not of the numbers: Var2196
// comes first and Var2187 near the end.
constexpr FieldDesc kRegistro144[] = {
    F(Var2196), F(Var2203), F(Var2202), F(Var2201), F(Var2190), F(Var2191), F(Var2200), F(Var2199),
    F(Var2189), F(Var2198), F(Var2197), F(Var2188), F(Var2194), F(Var2193), F(Var2187), F(Var2192),
    F(Var2195), F(Var2301),
};
#undef F
constexpr KeyColumn kRegistro144Keys[] = {{"IdBem", "INTEGER"}, {"Mes", "INTEGER"}};
// The same key as RegValoresCalculados has, asset and then month, so rows of the two tables can be
// matched by it.
constexpr const char* kRegistro144Key[] = {"IdBem", "Mes"};

constexpr FieldDesc kValorIndiceMoeda[] = {QK_FIELD(ValorIndiceMoeda, Valor)};
// The record is a bare value, and what it is a value of is told only by these two columns. A query
// that reads many days has to fetch Dia as well to know which value belongs to which day.
constexpr KeyColumn kValorIndiceMoedaKeys[] = {{"Indice", "TEXT"}, {"Dia", "INTEGER"}};
constexpr const char* kValorIndiceMoedaKey[] = {"Indice", "Dia"};

// ---- RegListaGerencial, RegGerencialContabil, RegItemPlano, ItemMovimento ----------------
// Ordem is the place of a record in its server's order.
constexpr KeyColumn kOrdemRegistroKeys[] = {{"Ordem", "INTEGER"}};
// Shared by the tables of this group and by three of the next. Because Ordem is left out, the
// database does not keep the places unique, and a reader that needs the server's order has to ask
// for ORDER BY Ordem: the primary key says nothing about it.
constexpr const char* kIdKey[] = {"Id"};
#define F(member) QK_FIELD(RegListaGerencial, member)
constexpr FieldDesc kRegListaGerencial[] = {F(Id), F(ContaGerencial), F(Numero2), F(Numero1)};
#undef F
#define F(member) QK_FIELD(RegGerencialContabil, member)
constexpr FieldDesc kRegGerencialContabil[] = {F(Id), F(ContaGerencial), F(ContaContabil)};
#undef F
#define F(member) QK_FIELD(RegItemPlano, member)
constexpr FieldDesc kRegItemPlano[] = {F(Id), F(ContaPatrimonial), F(ContaContabil), F(Valor)};
#undef F
#define F(member) QK_FIELD(ItemMovimento, member)
constexpr FieldDesc kItemMovimento[] = {
    F(Id), F(Local), F(Grupo), F(CodBem), F(Dia), F(Hora), F(Numero), F(Letra), F(DiaRetorno),
    F(Texto1), F(Texto2),
};
#undef F

// ---- Bindings, posting links, their integration entries, asset parts ---------------------
// RegVinculoGerencial, RegVinculoContabil and RegParcelaBem: Ordem, the record's place in its
// server's order, primary key Id. RegEntradaIntegracao: the link's code and the entry's place.
#define F(member) QK_FIELD(RegVinculoGerencial, member)
constexpr FieldDesc kRegVinculoGerencial[] = {F(Id), F(ContaPatrimonial), F(ContaGerencial2), F(ContaGerencial1)};
#undef F
#define F(member) QK_FIELD(RegVinculoContabil, member)
constexpr FieldDesc kRegVinculoContabil[] = {
    F(Opcoes), F(Bases), F(ContaPatrimonial), F(Codigo), F(Contas1), F(Contas2), F(TipoValor), F(Filial), F(Indicador),
};
#undef F
// RegVinculoContabil has no member Id, so Id has to be a key column here, or the primary key
// kIdKey would name a column that the table lacks. In the other tables that use kIdKey, Id comes
// from the record.
constexpr KeyColumn kRegVinculoContabilKeys[] = {{"Ordem", "INTEGER"}, {"Id", "INTEGER"}};
#define F(member) QK_FIELD(RegEntradaIntegracao, member)
constexpr FieldDesc kRegEntradaIntegracao[] = {F(Valor), F(Forma), F(Usa)};
#undef F
constexpr KeyColumn kRegEntradaIntegracaoKeys[] = {{"Codigo", "TEXT"}, {"Ordem", "INTEGER"}};
// The entries of one link share its Codigo, and Ordem tells them apart and gives their sequence.
constexpr const char* kRegEntradaIntegracaoKey[] = {"Codigo", "Ordem"};
#define F(member) QK_FIELD(RegParcelaBem, member)
constexpr FieldDesc kRegParcelaBem[] = {F(Id), F(IdBem), F(Conta), F(Valor)};
#undef F

// Ties a record type to its description. The size is taken from Record and the name is passed
// separately, which lets one list of descriptors serve a second record under another table name,
// as RegCalculoSocietario does. The result holds only views, so the arrays passed in must live as
// long as the table; those at namespace scope here do.
template <class Record>
constexpr RecordTable MakeTable(const char* name, std::span<const FieldDesc> fields,
                                std::span<const KeyColumn> keys,
                                std::span<const char* const> primaryKey)
{
    // The struct has the keys ahead of the fields, as the columns stand in the table, whereas the
    // parameters come the other way round. The size matters later: RecordBuilder::Build refuses a
    // buffer of any other size.
    return {name, sizeof(Record), keys, fields, primaryKey};
}

// Table named after its record; descriptors in k<Record>.
#define QK_RECORD_TABLE(Record, keys, primaryKey) \
    constexpr RecordTable k##Record##Table = MakeTable<Record>(#Record, k##Record, keys, primaryKey)

// The macro builds the names from the record's: RegBem gives the table name "RegBem", the
// descriptors kRegBem and the constant kRegBemTable. An empty {} for the keys means that the table
// has no columns besides the record's own fields.
QK_RECORD_TABLE(RegBem, {}, kRegBemKey);
QK_RECORD_TABLE(RegTransacao, {}, kRegTransacaoKey);
QK_RECORD_TABLE(RegValoresCalculados, kRegValoresCalculadosKeys, kRegValoresCalculadosKey);
QK_RECORD_TABLE(RegContaPlano, kRegContaPlanoKeys, kRegContaPlanoKey);
QK_RECORD_TABLE(RegContaPatrimonial, kRegContaPatrimonialKeys, kRegContaPatrimonialKey);
QK_RECORD_TABLE(RegContaParalela, kRegContaParalelaKeys, kRegContaParalelaKey);
QK_RECORD_TABLE(ItemPlantaLocal, {}, kItemPlantaLocalKey);
QK_RECORD_TABLE(RegRequerente, kRegRequerenteKeys, kRegRequerenteKey);
QK_RECORD_TABLE(RegFilial, kFilialKeys, kFilialKey);
QK_RECORD_TABLE(RegEmpresa, kFilialKeys, kFilialKey);
QK_RECORD_TABLE(RegHistorico, kRegHistoricoKeys, kRegHistoricoKey);
// Empty braces twice: no key columns and no primary key. RegSelecaoEmpresa, PropriedadesEmpresa,
// ConfiguracaoPlanoQK and MesProcessamento are described in the same way.
QK_RECORD_TABLE(RegPropriedades, {}, {});
QK_RECORD_TABLE(RegSelecaoEmpresa, {}, {});
QK_RECORD_TABLE(DadosComplementaresFilial, kFilialKeys, kFilialKey);
QK_RECORD_TABLE(DEF_FILIAIS_ATIVAS, kDEF_FILIAIS_ATIVASKeys, kDEF_FILIAIS_ATIVASKey);
QK_RECORD_TABLE(RegEspecie, kRegEspecieKeys, kRegEspecieKey);
QK_RECORD_TABLE(RegTextoBem, kRegTextoBemKeys, kRegTextoBemKey);
QK_RECORD_TABLE(RegLocalizacao, kRegLocalizacaoKeys, kRegLocalizacaoKey);
QK_RECORD_TABLE(RegMunicipio, kCodigoKeys, kCodigoKey);
QK_RECORD_TABLE(PropriedadesEmpresa, {}, {});
QK_RECORD_TABLE(PropriedadesFilial, kPropriedadesFilialKeys, kPropriedadesFilialKey);
QK_RECORD_TABLE(ConfiguracaoPlanoQK, {}, {});
QK_RECORD_TABLE(RegCalculoMensal, {}, kRegCalculoMensalKey);
QK_RECORD_TABLE(RegMovimentoBem, kRegMovimentoBemKeys, kRegMovimentoBemKey);
QK_RECORD_TABLE(RegCalculoBem, kRegCalculoBemKeys, kRegCalculoBemKey);
QK_RECORD_TABLE(ItemHistoricoPisCofins, kItemHistoricoPisCofinsKeys, kItemHistoricoPisCofinsKey);
QK_RECORD_TABLE(BemSemCiap, {}, kBemSemCiapKey);
QK_RECORD_TABLE(RegCreditoPisCofins346, kCreditoPisCofinsKeys, kCreditoPisCofinsKey);
QK_RECORD_TABLE(RegCreditoPisCofins358, kCreditoPisCofinsKeys, kCreditoPisCofinsKey);
QK_RECORD_TABLE(RegInventario, kRegInventarioKeys, kRegInventarioKey);
QK_RECORD_TABLE(RegEntradaBem, kRegEntradaBemKeys, kRegEntradaBemKey);
// The corporate values share the monthly record's layout and columns.
constexpr RecordTable kRegCalculoSocietarioTable =
    MakeTable<RegCalculoSocietario>("RegCalculoSocietario", kRegCalculoMensal, {}, kRegCalculoMensalKey);
QK_RECORD_TABLE(RegLancamento, kRegLancamentoKeys, kRegLancamentoKey);
QK_RECORD_TABLE(RegIntegracaoContabil, kChaveIntegracaoKeys, kChaveIntegracaoKey);
QK_RECORD_TABLE(ItemRateioGerencial, kItemRateioGerencialKeys, kItemRateioGerencialKey);
QK_RECORD_TABLE(RelacionamentoContaGerencial, kOrdemKeys, kOrdemKey);
QK_RECORD_TABLE(RegTaxaEspecial, kRegTaxaEspecialKeys, kRegTaxaEspecialKey);
QK_RECORD_TABLE(Registro144, kRegistro144Keys, kRegistro144Key);
QK_RECORD_TABLE(ValorIndiceMoeda, kValorIndiceMoedaKeys, kValorIndiceMoedaKey);
QK_RECORD_TABLE(MesProcessamento, {}, {});
QK_RECORD_TABLE(ComplementoResumo, {}, kComplementoResumoKey);
QK_RECORD_TABLE(ComplementoListaBem, {}, kComplementoListaBemKey);
QK_RECORD_TABLE(RegListaGerencial, kOrdemRegistroKeys, kIdKey);
QK_RECORD_TABLE(RegGerencialContabil, kOrdemRegistroKeys, kIdKey);
QK_RECORD_TABLE(RegItemPlano, kOrdemRegistroKeys, kIdKey);
QK_RECORD_TABLE(ItemMovimento, kOrdemRegistroKeys, kIdKey);
QK_RECORD_TABLE(RegVinculoGerencial, kOrdemRegistroKeys, kIdKey);
// The one table with kIdKey that does not use kOrdemRegistroKeys, since its Id has to be supplied
// as a key column.
QK_RECORD_TABLE(RegVinculoContabil, kRegVinculoContabilKeys, kIdKey);
QK_RECORD_TABLE(RegEntradaIntegracao, kRegEntradaIntegracaoKeys, kRegEntradaIntegracaoKey);
QK_RECORD_TABLE(RegParcelaBem, kOrdemRegistroKeys, kIdKey);
#define QK_WHOLE_TABLE(Record, keys, primaryKey) \
    constexpr RecordTable k##Record##Table = MakeTable<Record>(#Record, kInteiro<Record>, keys, primaryKey)
// The whole-record macro differs from the one above only in its descriptors: kInteiro<Record>
// gives the single BLOB column, sized by the record.
QK_WHOLE_TABLE(RegZEZUPrincipal, kPrincipalZEZUKeys, kParceiroKey);
QK_WHOLE_TABLE(RegZEZUPessoaFisica, kParceiroKeys, kParceiroKey);
QK_WHOLE_TABLE(RegZEZUPessoaRelacionada, kParceiroKeys, kParceiroKey);
QK_WHOLE_TABLE(RegZEZUPessoaJuridica, kParceiroKeys, kParceiroKey);
QK_WHOLE_TABLE(RegZEZUComplemento, kParceiroKeys, kParceiroKey);
QK_WHOLE_TABLE(RegZEZUInfoExtras, kParceiroKeys, kParceiroKey);
QK_WHOLE_TABLE(RegZEZU23, kParceiroKeys, kParceiroKey);
QK_WHOLE_TABLE(RegZEZU29, kParceiroKeys, kParceiroKey);
QK_WHOLE_TABLE(RegZEZUTaxas, kChaveKeys, kChaveKey);
QK_WHOLE_TABLE(RegContatoZEZU, kContatoZEZUKeys, kContatoZEZUKey);
QK_WHOLE_TABLE(_REG_DF_ZEZU_CONTATOPS, kChaveKeys, kChaveKey);
QK_WHOLE_TABLE(_Reg_InfoExtras_PS, kChaveKeys, kChaveKey);
QK_WHOLE_TABLE(RegBlocoZEZU, kNumeroKeys, kNumeroKey);
QK_WHOLE_TABLE(ItemListaLetraZEZU, kListaLetraKeys, kListaLetraKey);
#undef QK_WHOLE_TABLE
#undef QK_RECORD_TABLE

// This list is kept by hand, and its order is the order of the CREATE TABLE statements. A table
// left out would still compile and still be reachable through RecordTableOf, but RecordTablesSql
// would not create it and AllRecordTables would not show it.
constexpr const RecordTable* kTables[] = {
    &kRegBemTable,          &kRegTransacaoTable,  &kRegValoresCalculadosTable,
    &kRegContaPlanoTable,   &kRegContaPatrimonialTable, &kRegContaParalelaTable,
    &kItemPlantaLocalTable, &kRegRequerenteTable, &kRegFilialTable,
    &kRegEmpresaTable,      &kRegHistoricoTable,  &kRegPropriedadesTable,
    &kRegSelecaoEmpresaTable, &kDadosComplementaresFilialTable, &kDEF_FILIAIS_ATIVASTable,
    &kRegEspecieTable,      &kRegLocalizacaoTable, &kRegMunicipioTable,
    &kPropriedadesEmpresaTable, &kPropriedadesFilialTable, &kRegTextoBemTable,
    &kRegZEZUPrincipalTable, &kRegZEZUPessoaFisicaTable, &kRegZEZUPessoaRelacionadaTable,
    &kRegZEZUPessoaJuridicaTable, &kRegZEZUComplementoTable, &kRegZEZUInfoExtrasTable,
    &kRegZEZU23Table, &kRegZEZU29Table, &kRegZEZUTaxasTable, &kRegContatoZEZUTable,
    &k_REG_DF_ZEZU_CONTATOPSTable, &k_Reg_InfoExtras_PSTable, &kRegBlocoZEZUTable,
    &kItemListaLetraZEZUTable, &kConfiguracaoPlanoQKTable, &kRegCalculoMensalTable,
    &kRegMovimentoBemTable, &kRegCalculoBemTable, &kItemHistoricoPisCofinsTable,
    &kBemSemCiapTable, &kRegCreditoPisCofins346Table, &kRegCreditoPisCofins358Table,
    &kRegInventarioTable, &kRegCalculoSocietarioTable, &kRegLancamentoTable,
    &kRegIntegracaoContabilTable, &kItemRateioGerencialTable, &kRelacionamentoContaGerencialTable,
    &kRegTaxaEspecialTable, &kRegistro144Table, &kValorIndiceMoedaTable, &kRegEntradaBemTable,
    &kMesProcessamentoTable, &kComplementoResumoTable, &kComplementoListaBemTable,
    &kRegListaGerencialTable, &kRegGerencialContabilTable, &kRegItemPlanoTable, &kItemMovimentoTable,
    &kRegVinculoGerencialTable, &kRegVinculoContabilTable, &kRegEntradaIntegracaoTable, &kRegParcelaBemTable,
};

}   // namespace

// These specialisations let code that knows only the record's type find its table without a search
// by name. Each returns a reference to a constant that lives as long as the program, which
// RecordBuilder relies on: it keeps the reference, not a copy.
template <> const RecordTable& RecordTableOf<RegBem>() { return kRegBemTable; }
template <> const RecordTable& RecordTableOf<RegTransacao>() { return kRegTransacaoTable; }
template <> const RecordTable& RecordTableOf<RegValoresCalculados>() { return kRegValoresCalculadosTable; }
template <> const RecordTable& RecordTableOf<RegContaPlano>() { return kRegContaPlanoTable; }
template <> const RecordTable& RecordTableOf<RegContaPatrimonial>() { return kRegContaPatrimonialTable; }
template <> const RecordTable& RecordTableOf<RegContaParalela>() { return kRegContaParalelaTable; }
template <> const RecordTable& RecordTableOf<ItemPlantaLocal>() { return kItemPlantaLocalTable; }
template <> const RecordTable& RecordTableOf<RegRequerente>() { return kRegRequerenteTable; }
template <> const RecordTable& RecordTableOf<RegFilial>() { return kRegFilialTable; }
template <> const RecordTable& RecordTableOf<RegEmpresa>() { return kRegEmpresaTable; }
template <> const RecordTable& RecordTableOf<RegHistorico>() { return kRegHistoricoTable; }
template <> const RecordTable& RecordTableOf<RegPropriedades>() { return kRegPropriedadesTable; }
template <> const RecordTable& RecordTableOf<RegSelecaoEmpresa>() { return kRegSelecaoEmpresaTable; }
template <> const RecordTable& RecordTableOf<DadosComplementaresFilial>() { return kDadosComplementaresFilialTable; }
template <> const RecordTable& RecordTableOf<DEF_FILIAIS_ATIVAS>() { return kDEF_FILIAIS_ATIVASTable; }
template <> const RecordTable& RecordTableOf<RegEspecie>() { return kRegEspecieTable; }
template <> const RecordTable& RecordTableOf<RegTextoBem>() { return kRegTextoBemTable; }
template <> const RecordTable& RecordTableOf<RegLocalizacao>() { return kRegLocalizacaoTable; }
template <> const RecordTable& RecordTableOf<RegMunicipio>() { return kRegMunicipioTable; }
template <> const RecordTable& RecordTableOf<PropriedadesEmpresa>() { return kPropriedadesEmpresaTable; }
template <> const RecordTable& RecordTableOf<PropriedadesFilial>() { return kPropriedadesFilialTable; }
template <> const RecordTable& RecordTableOf<ConfiguracaoPlanoQK>() { return kConfiguracaoPlanoQKTable; }
// For the records kept whole, the table found here has a single field, so a RecordBuilder made
// with it looks for the column "Registro" and copies its bytes.
template <> const RecordTable& RecordTableOf<RegZEZUPrincipal>() { return kRegZEZUPrincipalTable; }
template <> const RecordTable& RecordTableOf<RegZEZUPessoaFisica>() { return kRegZEZUPessoaFisicaTable; }
template <> const RecordTable& RecordTableOf<RegZEZUPessoaRelacionada>() { return kRegZEZUPessoaRelacionadaTable; }
template <> const RecordTable& RecordTableOf<RegZEZUPessoaJuridica>() { return kRegZEZUPessoaJuridicaTable; }
template <> const RecordTable& RecordTableOf<RegZEZUComplemento>() { return kRegZEZUComplementoTable; }
template <> const RecordTable& RecordTableOf<RegZEZUInfoExtras>() { return kRegZEZUInfoExtrasTable; }
template <> const RecordTable& RecordTableOf<RegZEZU23>() { return kRegZEZU23Table; }
template <> const RecordTable& RecordTableOf<RegZEZU29>() { return kRegZEZU29Table; }
template <> const RecordTable& RecordTableOf<RegZEZUTaxas>() { return kRegZEZUTaxasTable; }
template <> const RecordTable& RecordTableOf<RegContatoZEZU>() { return kRegContatoZEZUTable; }
template <> const RecordTable& RecordTableOf<_REG_DF_ZEZU_CONTATOPS>() { return k_REG_DF_ZEZU_CONTATOPSTable; }
template <> const RecordTable& RecordTableOf<_Reg_InfoExtras_PS>() { return k_Reg_InfoExtras_PSTable; }
template <> const RecordTable& RecordTableOf<RegBlocoZEZU>() { return kRegBlocoZEZUTable; }
template <> const RecordTable& RecordTableOf<ItemListaLetraZEZU>() { return kItemListaLetraZEZUTable; }
template <> const RecordTable& RecordTableOf<RegCalculoMensal>() { return kRegCalculoMensalTable; }
template <> const RecordTable& RecordTableOf<RegMovimentoBem>() { return kRegMovimentoBemTable; }
template <> const RecordTable& RecordTableOf<RegCalculoBem>() { return kRegCalculoBemTable; }
template <> const RecordTable& RecordTableOf<ItemHistoricoPisCofins>() { return kItemHistoricoPisCofinsTable; }
template <> const RecordTable& RecordTableOf<BemSemCiap>() { return kBemSemCiapTable; }
template <> const RecordTable& RecordTableOf<RegCreditoPisCofins346>() { return kRegCreditoPisCofins346Table; }
template <> const RecordTable& RecordTableOf<RegCreditoPisCofins358>() { return kRegCreditoPisCofins358Table; }
template <> const RecordTable& RecordTableOf<RegInventario>() { return kRegInventarioTable; }
template <> const RecordTable& RecordTableOf<RegEntradaBem>() { return kRegEntradaBemTable; }
// The descriptors are those of RegCalculoMensal, but the table is a separate one: returning the
// monthly table here would read the wrong rows without any error, as the layouts are the same.
template <> const RecordTable& RecordTableOf<RegCalculoSocietario>() { return kRegCalculoSocietarioTable; }
template <> const RecordTable& RecordTableOf<RegLancamento>() { return kRegLancamentoTable; }
template <> const RecordTable& RecordTableOf<RegIntegracaoContabil>() { return kRegIntegracaoContabilTable; }
template <> const RecordTable& RecordTableOf<ItemRateioGerencial>() { return kItemRateioGerencialTable; }
template <> const RecordTable& RecordTableOf<RelacionamentoContaGerencial>() { return kRelacionamentoContaGerencialTable; }
template <> const RecordTable& RecordTableOf<RegTaxaEspecial>() { return kRegTaxaEspecialTable; }
template <> const RecordTable& RecordTableOf<Registro144>() { return kRegistro144Table; }
template <> const RecordTable& RecordTableOf<ValorIndiceMoeda>() { return kValorIndiceMoedaTable; }
template <> const RecordTable& RecordTableOf<MesProcessamento>() { return kMesProcessamentoTable; }
template <> const RecordTable& RecordTableOf<ComplementoResumo>() { return kComplementoResumoTable; }
template <> const RecordTable& RecordTableOf<ComplementoListaBem>() { return kComplementoListaBemTable; }
template <> const RecordTable& RecordTableOf<RegListaGerencial>() { return kRegListaGerencialTable; }
template <> const RecordTable& RecordTableOf<RegGerencialContabil>() { return kRegGerencialContabilTable; }
template <> const RecordTable& RecordTableOf<RegItemPlano>() { return kRegItemPlanoTable; }
template <> const RecordTable& RecordTableOf<ItemMovimento>() { return kItemMovimentoTable; }
template <> const RecordTable& RecordTableOf<RegVinculoGerencial>() { return kRegVinculoGerencialTable; }
template <> const RecordTable& RecordTableOf<RegVinculoContabil>() { return kRegVinculoContabilTable; }
template <> const RecordTable& RecordTableOf<RegEntradaIntegracao>() { return kRegEntradaIntegracaoTable; }
template <> const RecordTable& RecordTableOf<RegParcelaBem>() { return kRegParcelaBemTable; }

// Also at the end of schema.sql.
constexpr IndiceConsultas kIndices[] = {
    {"RegTransacaoPorBem", "RegTransacao", {"IdBem", "Data", "IdTransacao"}},
    {"ComplementoResumoPorGrupo", "ComplementoResumo", {"Grupo", "IdTransacao"}},
    {"RegValoresCalculadosPorMes", "RegValoresCalculados", {"Mes", "IdBem"}},
    {"RegCalculoMensalPorFilial", "RegCalculoMensal", {"Filial", "ContaPatrimonial", "ContaGerencial", "Mes"}},
    {"RegBemPorConta", "RegBem", {"ContaPatrimonial"}},
    {"RegBemPorPrincipal", "RegBem", {"IdPrincipal"}},
    {"RegBemPorCodigo", "RegBem", {"CodBem", "Adicao"}},
    {"RegBemEmOrdem", "RegBem", {"CodBem", "Adicao", "Tipo", "IdBem", "DataAquisicao"}},
    {"RegMovimentoBemPorMes", "RegMovimentoBem", {"Mes", "IdBem"}},
};

// A view of the constant list, not a copy; it stays valid for the whole run, and its order is that
// of the schema text.
std::span<const RecordTable* const> AllRecordTables()
{
    return kTables;
}

// Writes the whole schema as one text: a CREATE TABLE statement per entry of kTables, then a
// CREATE INDEX per entry of kIndices. The indexes have to come last, because SQLite refuses an
// index on a table that does not exist yet. The statements have no IF NOT EXISTS for the indexes,
// so running the text twice on one database fails.
std::string RecordTablesSql()
{
    std::string sql;
    for (const RecordTable* table : kTables) {
        sql += CreateTableSql(*table);
        // CreateTableSql leaves out the closing semicolon, so it is added here; without it two
        // statements would run together.
        sql += ";\n\n";
    }
    // The look-ups made once per asset or per transaction group: without them each is a pass
    // over the whole table.
    for (const IndiceConsultas& indice : kIndices)
        sql += CriaIndiceSql(indice, indice.nome) + ";\n";
    return sql;
}

// Gives the same index list that RecordTablesSql writes out, for code that has to deal with the
// indexes one by one. Its table and column names are plain strings: after renaming a record or a
// member, the entries that mention it must be changed by hand. The order of the columns counts,
// since an index helps a search only from its first column on: RegValoresCalculadosPorMes finds a
// month, but not an asset alone.
std::span<const IndiceConsultas> IndicesDasConsultas()
{
    return kIndices;
}

// Builds the statement for one index, without the closing semicolon. The index name is a parameter
// of its own, so a caller can create the same index under a different name; RecordTablesSql passes
// the entry's own. For RegBemPorCodigo this gives CREATE INDEX RegBemPorCodigo ON RegBem (CodBem,
// Adicao). The names are not quoted, so they must be plain SQL identifiers.
std::string CriaIndiceSql(const IndiceConsultas& indice, const std::string& nome)
{
    std::string sql = "CREATE INDEX " + nome + " ON " + indice.tabela + " (";
    // Empty before the first column and a comma from then on, so the list has no comma at either
    // end.
    const char* separador = "";
    for (const char* coluna : indice.colunas) {
        // The column list has a fixed size, and an entry with fewer names leaves the rest null.
        // The first null therefore ends the list, while an entry that fills it ends with the loop.
        // RegBemPorConta stops here at its second place.
        if (!coluna)
            break;
        (sql += separador) += coluna;
        separador = ", ";
    }
    return sql + ")";
}

}   // namespace qk::suite
