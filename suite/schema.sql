-- The suite's database of one company (suite.db in the company's data folder): the data
-- that the stand-ins of the suite's servers answer from.
--
-- Record tables: one per kind of record, named after the record; one column per field,
-- named after the field, in the field's offset order, after the columns that select a row.
-- Their statements are generated from the field descriptors (suite/RecordTables.cpp) and a
-- test checks that this file still matches them: change both together.
--
-- Column conventions (suite/RecordTable.h):
--   INTEGER  integers of every width, stored in the field as the low bytes of their two's
--            complement (-1 in a 16-bit field is 0xFFFF); dates are day numbers, months
--            month numbers.
--   INTEGER  money (CY): the count of ten-thousandths itself, 12,3456 is 123456.
--   REAL     float and double fields.
--   TEXT     texts, in UTF-8; they become Latin-1 in the record, cut to the field's width
--            less one and ended by a zero byte. Letter fields (Tipo of an account, ...)
--            take the first letters of the text.
--   BLOB     opaque bytes (the branch flags of a user), their first bytes up to the width.
--   Name_0 .. Name_n-1: the n elements of an array field.
-- NULL or a missing column leaves the field zero.

CREATE TABLE RegBem (
    Atributos INTEGER,
    CodBem TEXT,
    Especie INTEGER,
    Tipo INTEGER,
    Adicao INTEGER,
    Plaqueta TEXT,
    IdPrincipal INTEGER,
    Filial INTEGER,
    ContaPatrimonial INTEGER,
    ContaGerencial INTEGER,
    Planta INTEGER,
    Local INTEGER,
    DataAquisicao INTEGER,
    DataBaixa INTEGER,
    Quantidade REAL,
    Descricao TEXT,
    Complemento TEXT,
    Historico INTEGER,
    DataInicioUso INTEGER,
    DataGarantia INTEGER,
    DataManutencao INTEGER,
    Var2213 INTEGER,
    Var1019 INTEGER,
    Var1020 INTEGER,
    Vinculo INTEGER,
    Var1021 INTEGER,
    Fornecedor INTEGER,
    NotaFiscal TEXT,
    ModeloDocumento TEXT,
    Serie TEXT,
    Marca TEXT,
    Modelo TEXT,
    Ano INTEGER,
    Livro INTEGER,
    Pagina INTEGER,
    ValoresProprios_0 INTEGER,
    ValoresProprios_1 INTEGER,
    ValoresProprios_2 INTEGER,
    ValoresProprios_3 INTEGER,
    ValoresProprios_4 INTEGER,
    ValoresProprios_5 INTEGER,
    ValoresProprios_6 INTEGER,
    ValoresProprios_7 INTEGER,
    Taxa REAL,
    TaxaMoedaEstrangeira REAL,
    Var1040 INTEGER,
    Var1041 INTEGER,
    Var1042 INTEGER,
    Var1043 INTEGER,
    Var1044 INTEGER,
    Var1045 INTEGER,
    Var1046 INTEGER,
    Var1047 INTEGER,
    ValorIcms INTEGER,
    Var1048 INTEGER,
    Var1049 INTEGER,
    Var1050 INTEGER,
    Var1051 INTEGER,
    Var1052 INTEGER,
    SegundaFilial INTEGER,
    Var1053 INTEGER,
    ContaPatrimonialInclusao INTEGER,
    ContaGerencialInclusao INTEGER,
    Var1056 INTEGER,
    Var1057 INTEGER,
    IdBem INTEGER NOT NULL,
    CodExtra1 TEXT,
    CodExtra2 TEXT,
    ChaveTextos INTEGER,
    Var1060 INTEGER,
    Var1061 INTEGER,
    Residual_0 INTEGER,
    Residual_1 INTEGER,
    Residual_2 INTEGER,
    Var1063 INTEGER,
    Var2214 INTEGER,
    ConsultaTransacoes INTEGER,
    IndicadorCredito INTEGER,
    BaseCredito INTEGER,
    GrupoBem INTEGER,
    OrigemBem INTEGER,
    UtilizacaoBem INTEGER,
    CstPis INTEGER,
    CstCofins INTEGER,
    TaxaPisCofins1 REAL,
    TaxaPisCofins2 REAL,
    MesesCredito INTEGER,
    Campo1304 INTEGER,
    Var1066 INTEGER,
    Var1067 INTEGER,
    Var2211 INTEGER,
    Var2212 REAL,
    MesPisCofins INTEGER,
    PRIMARY KEY (IdBem)
);

CREATE TABLE RegTransacao (
    Data INTEGER,
    Atributos INTEGER,
    IdBem INTEGER,
    FilialOrigem INTEGER,
    ContaPatrimonialOrigem INTEGER,
    ContaGerencialOrigem INTEGER,
    PlantaOrigem INTEGER,
    LocalOrigem INTEGER,
    FilialDestino INTEGER,
    ContaPatrimonialDestino INTEGER,
    ContaGerencialDestino INTEGER,
    PlantaDestino INTEGER,
    LocalDestino INTEGER,
    Var1511 REAL,
    Historico INTEGER,
    Complemento TEXT,
    Var1514 TEXT,
    Var1515 TEXT,
    Var1516 INTEGER,
    Montantes_0 INTEGER,
    Montantes_1 INTEGER,
    Montantes_2 INTEGER,
    Montantes_3 INTEGER,
    Montantes_4 INTEGER,
    Valores_0 INTEGER,
    Valores_1 INTEGER,
    Valores_2 INTEGER,
    Valores_3 INTEGER,
    Valores_4 INTEGER,
    Valores_5 INTEGER,
    Valores_6 INTEGER,
    Valores_7 INTEGER,
    Valores_8 INTEGER,
    Valores_9 INTEGER,
    Valores_10 INTEGER,
    Valores_11 INTEGER,
    Valores_12 INTEGER,
    Valores_13 INTEGER,
    Valores_14 INTEGER,
    IdTransacao INTEGER NOT NULL,
    PRIMARY KEY (IdTransacao)
);

CREATE TABLE RegValoresCalculados (
    IdBem INTEGER NOT NULL,
    Mes INTEGER NOT NULL,
    Var1070 INTEGER,
    Var1071 INTEGER,
    Var1072 INTEGER,
    Var1073 INTEGER,
    Var1074 INTEGER,
    Var1075 INTEGER,
    Var1078 INTEGER,
    Var1079 INTEGER,
    Var1080 INTEGER,
    Var1087 INTEGER,
    Var1076 INTEGER,
    Var1077 INTEGER,
    Var1081 INTEGER,
    Var1084 INTEGER,
    Var1085 INTEGER,
    Var1086 INTEGER,
    Campo246 INTEGER,
    Campo254 INTEGER,
    Var2401 INTEGER,
    PRIMARY KEY (IdBem, Mes)
);

CREATE TABLE RegContaPlano (
    Plano TEXT NOT NULL,
    Id INTEGER NOT NULL,
    IdTitulo INTEGER,
    IdParceiro INTEGER,
    Classificacao TEXT,
    Codigo TEXT,
    Descricao TEXT,
    Tipo TEXT,
    Campo111 TEXT,
    Documento TEXT,
    ChaveCurta TEXT,
    Indicadores TEXT,
    PRIMARY KEY (Plano, Id)
);

CREATE TABLE RegContaPatrimonial (
    IdConta INTEGER NOT NULL,
    Atributos INTEGER,
    IdContaContabil INTEGER,
    Var1600 REAL,
    Taxa1 REAL,
    Var1602 REAL,
    Var1603 REAL,
    Taxa2 REAL,
    Taxa3 REAL,
    Var1606 REAL,
    Var1607 REAL,
    Var1608 REAL,
    Var1609 REAL,
    PRIMARY KEY (IdConta)
);

CREATE TABLE RegContaParalela (
    Plano TEXT NOT NULL,
    IdConta INTEGER NOT NULL,
    Descricao1 TEXT,
    Descricao2 TEXT,
    PRIMARY KEY (Plano, IdConta)
);

CREATE TABLE ItemPlantaLocal (
    Numero INTEGER NOT NULL,
    Codigo TEXT,
    CodigoProprio TEXT,
    Tipo INTEGER NOT NULL,
    Descricao TEXT,
    IdRequerente INTEGER,
    IdLocalizacao INTEGER,
    Id INTEGER,
    PRIMARY KEY (Tipo, Numero)
);

CREATE TABLE RegRequerente (
    IdRequerente INTEGER NOT NULL,
    Var1353 TEXT,
    Var1357 TEXT,
    Var1354 TEXT,
    PRIMARY KEY (IdRequerente)
);

CREATE TABLE RegFilial (
    Filial INTEGER NOT NULL,
    Codigo INTEGER,
    Nome TEXT,
    PRIMARY KEY (Filial)
);

CREATE TABLE RegEmpresa (
    Filial INTEGER NOT NULL,
    Var885 INTEGER,
    CodigoFilial INTEGER,
    Var862 INTEGER,
    Var864 TEXT,
    Var884 TEXT,
    Var874 TEXT,
    Var876 TEXT,
    Var868 TEXT,
    Var866 TEXT,
    Var867 TEXT,
    TextoFilial TEXT,
    Var880 TEXT,
    Var870 TEXT,
    Var871 TEXT,
    Var872 TEXT,
    Var873 TEXT,
    Var875 TEXT,
    Var877 TEXT,
    Var878 TEXT,
    Var879 TEXT,
    Var886 TEXT,
    Var882 TEXT,
    Var883 TEXT,
    Var869 TEXT,
    Var865 TEXT,
    Var881 TEXT,
    Var890 TEXT,
    Var887 TEXT,
    Var889 INTEGER,
    MesIntegracao INTEGER,
    PRIMARY KEY (Filial)
);

CREATE TABLE RegHistorico (
    Codigo INTEGER NOT NULL,
    Var2151 INTEGER,
    Var2152 TEXT,
    Texto TEXT,
    Var2154 TEXT,
    TextoCurto TEXT,
    PRIMARY KEY (Codigo)
);

CREATE TABLE RegPropriedades (
    NomeIndiceUfir TEXT,
    Atributos INTEGER,
    MesReferencia INTEGER,
    MascaraEspecie TEXT,
    ForcaIndice INTEGER,
    TipoChave INTEGER
);

CREATE TABLE RegSelecaoEmpresa (
    ArquivoPropriedades INTEGER
);

CREATE TABLE DadosComplementaresFilial (
    Filial INTEGER NOT NULL,
    Var863 TEXT,
    PRIMARY KEY (Filial)
);

CREATE TABLE DEF_FILIAIS_ATIVAS (
    Usuario INTEGER NOT NULL,
    iFilialUnica INTEGER,
    FiliaisAtivas BLOB,
    PRIMARY KEY (Usuario)
);

CREATE TABLE RegEspecie (
    CodigoEspecie INTEGER NOT NULL,
    Codigo TEXT,
    CodigoFormatado TEXT,
    Descricao TEXT,
    PRIMARY KEY (CodigoEspecie)
);

CREATE TABLE RegLocalizacao (
    IdLocalizacao INTEGER NOT NULL,
    Codigo INTEGER,
    Var1401 TEXT,
    Var1402 TEXT,
    Var1403 INTEGER,
    Var1404 TEXT,
    Var1405 TEXT,
    Municipio INTEGER,
    PRIMARY KEY (IdLocalizacao)
);

CREATE TABLE RegMunicipio (
    Codigo INTEGER NOT NULL,
    Nome TEXT,
    Numero INTEGER,
    Uf TEXT,
    PRIMARY KEY (Codigo)
);

CREATE TABLE PropriedadesEmpresa (
    Mes INTEGER
);

CREATE TABLE PropriedadesFilial (
    Filial INTEGER NOT NULL,
    Dia INTEGER NOT NULL,
    Configuracao INTEGER,
    Campo602 INTEGER,
    Campo604 INTEGER,
    PRIMARY KEY (Filial, Dia)
);

CREATE TABLE RegTextoBem (
    ChaveBem INTEGER NOT NULL,
    Ordem INTEGER NOT NULL,
    Texto TEXT,
    PRIMARY KEY (ChaveBem, Ordem)
);

CREATE TABLE RegZEZUPrincipal (
    IdParceiro INTEGER NOT NULL,
    Texto1 TEXT,
    Texto2 TEXT,
    Registro BLOB,
    PRIMARY KEY (IdParceiro)
);

CREATE TABLE RegZEZUPessoaFisica (
    IdParceiro INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (IdParceiro)
);

CREATE TABLE RegZEZUPessoaRelacionada (
    IdParceiro INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (IdParceiro)
);

CREATE TABLE RegZEZUPessoaJuridica (
    IdParceiro INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (IdParceiro)
);

CREATE TABLE RegZEZUComplemento (
    IdParceiro INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (IdParceiro)
);

CREATE TABLE RegZEZUInfoExtras (
    IdParceiro INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (IdParceiro)
);

CREATE TABLE RegZEZU23 (
    IdParceiro INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (IdParceiro)
);

CREATE TABLE RegZEZU29 (
    IdParceiro INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (IdParceiro)
);

CREATE TABLE RegZEZUTaxas (
    Chave INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (Chave)
);

CREATE TABLE RegContatoZEZU (
    IdParceiro INTEGER NOT NULL,
    Indice INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (IdParceiro, Indice)
);

CREATE TABLE _REG_DF_ZEZU_CONTATOPS (
    Chave INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (Chave)
);

CREATE TABLE _Reg_InfoExtras_PS (
    Chave INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (Chave)
);

CREATE TABLE RegBlocoZEZU (
    Numero INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (Numero)
);

CREATE TABLE ItemListaLetraZEZU (
    Letra TEXT NOT NULL,
    Ordem INTEGER NOT NULL,
    Registro BLOB,
    PRIMARY KEY (Letra, Ordem)
);

CREATE TABLE ConfiguracaoPlanoQK (
    UsaChaveCurta TEXT,
    ClassificacaoClientes TEXT,
    ClassificacaoOutros TEXT,
    ModoCadastro TEXT
);

-- The account sums: the calculation file, the movement items and the month calculation records.
CREATE TABLE RegCalculoMensal (
    Filial INTEGER NOT NULL,
    Campo2 INTEGER,
    ContaPatrimonial INTEGER NOT NULL,
    ContaGerencial INTEGER NOT NULL,
    Texto12 TEXT,
    Texto44 TEXT,
    Mes INTEGER NOT NULL,
    Valores_0 INTEGER,
    Valores_1 INTEGER,
    Valores_2 INTEGER,
    Valores_3 INTEGER,
    Valores_4 INTEGER,
    Valores_5 INTEGER,
    Valores_6 INTEGER,
    Valores_7 INTEGER,
    Valores_8 INTEGER,
    Valores_9 INTEGER,
    Valores_10 INTEGER,
    Valores_11 INTEGER,
    Valores_12 INTEGER,
    Valores_13 INTEGER,
    Campo170 INTEGER,
    Campo174 INTEGER,
    Campo178 INTEGER,
    PRIMARY KEY (ContaPatrimonial, ContaGerencial, Filial, Mes)
);

CREATE TABLE RegMovimentoBem (
    IdMovimento INTEGER NOT NULL,
    Mes INTEGER,
    Atributos INTEGER,
    IdBem INTEGER,
    Moeda INTEGER,
    PrimeiraBaixa INTEGER,
    PrimeiraTransferencia INTEGER,
    QuantidadeBaixas INTEGER,
    QuantidadeTransferencias INTEGER,
    Filial INTEGER,
    ContaPatrimonial INTEGER,
    ContaGerencial INTEGER,
    ContaPatrimonialAnterior INTEGER,
    ContaGerencialAnterior INTEGER,
    PRIMARY KEY (IdMovimento)
);

CREATE TABLE RegCalculoBem (
    IdCalculo INTEGER NOT NULL,
    Atributos INTEGER,
    Moeda INTEGER,
    Mes INTEGER,
    ContaPatrimonial INTEGER,
    ContaGerencial INTEGER,
    Filial INTEGER,
    Valores_0 INTEGER,
    Valores_1 INTEGER,
    Valores_2 INTEGER,
    Valores_3 INTEGER,
    MesTransacao INTEGER,
    IdTransacao INTEGER,
    ContaPatrimonialTransacao INTEGER,
    ContaGerencialTransacao INTEGER,
    FilialTransacao INTEGER,
    IdBem INTEGER,
    PRIMARY KEY (IdCalculo)
);

CREATE TABLE ItemHistoricoPisCofins (
    ChaveBem INTEGER NOT NULL,
    Ordem INTEGER NOT NULL,
    IndicadorCredito INTEGER,
    BaseCredito INTEGER,
    GrupoBem INTEGER,
    OrigemBem INTEGER,
    UtilizacaoBem INTEGER,
    CstPis INTEGER,
    CstCofins INTEGER,
    TaxaPisCofins1 REAL,
    TaxaPisCofins2 REAL,
    MesesCredito INTEGER,
    Campo28 INTEGER,
    Campo30 INTEGER,
    Campo32 INTEGER,
    Mes INTEGER,
    Excluido TEXT,
    PRIMARY KEY (ChaveBem, Ordem)
);

CREATE TABLE BemSemCiap (
    IdBem INTEGER NOT NULL,
    PRIMARY KEY (IdBem)
);

CREATE TABLE RegCreditoPisCofins346 (
    MesCalculo INTEGER NOT NULL,
    Ordem INTEGER NOT NULL,
    Campo0 INTEGER,
    Var10039 INTEGER,
    Var10011 INTEGER,
    Var10040 INTEGER,
    Var10041 REAL,
    Var10042 REAL,
    CodigoPis INTEGER,
    Pis16 REAL,
    TaxaPis REAL,
    Pis48 REAL,
    CodigoCofins INTEGER,
    Cofins16 REAL,
    TaxaCofins REAL,
    Cofins48 REAL,
    ContaContabil INTEGER,
    ContaGerencial INTEGER,
    Descricao TEXT,
    Filial INTEGER,
    PRIMARY KEY (MesCalculo, Ordem)
);

CREATE TABLE RegCreditoPisCofins358 (
    MesCalculo INTEGER NOT NULL,
    Ordem INTEGER NOT NULL,
    Campo0 INTEGER,
    Var10039 INTEGER,
    Var10011 INTEGER,
    Var10040 INTEGER,
    Mes INTEGER,
    Var10041 REAL,
    Var10042 REAL,
    Var10046 INTEGER,
    CodigoPis INTEGER,
    Pis16 REAL,
    TaxaPis REAL,
    Pis48 REAL,
    CodigoCofins INTEGER,
    Cofins16 REAL,
    TaxaCofins REAL,
    Cofins48 REAL,
    ContaContabil INTEGER,
    ContaGerencial INTEGER,
    Descricao TEXT,
    Filial INTEGER,
    PRIMARY KEY (MesCalculo, Ordem)
);

CREATE TABLE RegInventario (
    Arquivo TEXT NOT NULL,
    Chave TEXT,
    IdRegistro INTEGER NOT NULL,
    Situacao INTEGER,
    IdBem INTEGER,
    Texto TEXT,
    PRIMARY KEY (Arquivo, IdRegistro)
);

CREATE TABLE RegCalculoSocietario (
    Filial INTEGER NOT NULL,
    Campo2 INTEGER,
    ContaPatrimonial INTEGER NOT NULL,
    ContaGerencial INTEGER NOT NULL,
    Texto12 TEXT,
    Texto44 TEXT,
    Mes INTEGER NOT NULL,
    Valores_0 INTEGER,
    Valores_1 INTEGER,
    Valores_2 INTEGER,
    Valores_3 INTEGER,
    Valores_4 INTEGER,
    Valores_5 INTEGER,
    Valores_6 INTEGER,
    Valores_7 INTEGER,
    Valores_8 INTEGER,
    Valores_9 INTEGER,
    Valores_10 INTEGER,
    Valores_11 INTEGER,
    Valores_12 INTEGER,
    Valores_13 INTEGER,
    Campo170 INTEGER,
    Campo174 INTEGER,
    Campo178 INTEGER,
    PRIMARY KEY (ContaPatrimonial, ContaGerencial, Filial, Mes)
);

CREATE TABLE RegLancamento (
    Arquivo TEXT NOT NULL,
    Ordem INTEGER,
    Lancamento INTEGER,
    Flags INTEGER,
    Data INTEGER,
    Conta INTEGER,
    Filial INTEGER,
    ContaDebito INTEGER,
    ContaCredito INTEGER,
    ContaGerencial INTEGER,
    Historico INTEGER,
    Campo24 INTEGER,
    Chave INTEGER,
    Complemento TEXT,
    Contabiliza TEXT,
    Campo287 TEXT,
    Valor INTEGER,
    Id INTEGER NOT NULL,
    ResultadoLancamento INTEGER,
    ResultadoGerencial INTEGER,
    PRIMARY KEY (Arquivo, Id)
);

CREATE TABLE RegIntegracaoContabil (
    Codigo INTEGER NOT NULL,
    Mes INTEGER NOT NULL,
    Valor INTEGER,
    Campo16 INTEGER,
    Filial INTEGER,
    Data INTEGER,
    ContaDebito INTEGER,
    ContaCredito INTEGER,
    Historico INTEGER,
    Complemento TEXT,
    PRIMARY KEY (Codigo, Mes)
);

CREATE TABLE ItemRateioGerencial (
    Codigo INTEGER NOT NULL,
    Mes INTEGER NOT NULL,
    Ordem INTEGER NOT NULL,
    Valor INTEGER,
    Conta INTEGER,
    ContaGerencial INTEGER,
    PRIMARY KEY (Codigo, Mes, Ordem)
);

CREATE TABLE RelacionamentoContaGerencial (
    Ordem INTEGER NOT NULL,
    ContaContabil INTEGER,
    ContaGerencial INTEGER,
    Filial INTEGER,
    PRIMARY KEY (Ordem)
);

CREATE TABLE RegTaxaEspecial (
    IdTaxa INTEGER NOT NULL,
    Mes INTEGER,
    Atributos INTEGER,
    IdDono INTEGER,
    Taxa1 REAL,
    Taxa2 REAL,
    Taxa3 REAL,
    Taxa4 REAL,
    PRIMARY KEY (IdTaxa)
);

CREATE TABLE Registro144 (
    IdBem INTEGER NOT NULL,
    Mes INTEGER NOT NULL,
    Var2196 INTEGER,
    Var2203 INTEGER,
    Var2202 INTEGER,
    Var2201 INTEGER,
    Var2190 INTEGER,
    Var2191 INTEGER,
    Var2200 INTEGER,
    Var2199 INTEGER,
    Var2189 INTEGER,
    Var2198 INTEGER,
    Var2197 INTEGER,
    Var2188 INTEGER,
    Var2194 INTEGER,
    Var2193 INTEGER,
    Var2187 INTEGER,
    Var2192 INTEGER,
    Var2195 INTEGER,
    Var2301 INTEGER,
    PRIMARY KEY (IdBem, Mes)
);

CREATE TABLE ValorIndiceMoeda (
    Indice TEXT NOT NULL,
    Dia INTEGER NOT NULL,
    Valor INTEGER,
    PRIMARY KEY (Indice, Dia)
);

CREATE TABLE RegListaGerencial (
    Ordem INTEGER,
    Id INTEGER NOT NULL,
    ContaGerencial INTEGER,
    Numero2 INTEGER,
    Numero1 INTEGER,
    PRIMARY KEY (Id)
);

CREATE TABLE RegGerencialContabil (
    Ordem INTEGER,
    Id INTEGER NOT NULL,
    ContaGerencial INTEGER,
    ContaContabil INTEGER,
    PRIMARY KEY (Id)
);

CREATE TABLE RegItemPlano (
    Ordem INTEGER,
    Id INTEGER NOT NULL,
    ContaPatrimonial INTEGER,
    ContaContabil INTEGER,
    Valor INTEGER,
    PRIMARY KEY (Id)
);

CREATE TABLE ItemMovimento (
    Ordem INTEGER,
    Id INTEGER NOT NULL,
    Local INTEGER,
    Grupo INTEGER,
    CodBem TEXT,
    Dia INTEGER,
    Hora INTEGER,
    Numero INTEGER,
    Letra TEXT,
    DiaRetorno INTEGER,
    Texto1 TEXT,
    Texto2 TEXT,
    PRIMARY KEY (Id)
);

CREATE TABLE RegEntradaBem (
    IdCalculo INTEGER NOT NULL,
    Mes INTEGER,
    Data INTEGER,
    Tipo INTEGER,
    Filial INTEGER,
    ContaPatrimonial INTEGER,
    ContaGerencial INTEGER,
    Valores_0 INTEGER,
    Valores_1 INTEGER,
    Valores_2 INTEGER,
    Valores_3 INTEGER,
    IdBem INTEGER,
    Atributos INTEGER,
    PRIMARY KEY (IdCalculo)
);

CREATE TABLE MesProcessamento (
    Mes INTEGER
);

CREATE TABLE ComplementoResumo (
    IdTransacao INTEGER NOT NULL,
    ValorEmIndice INTEGER,
    DepreciacaoAcumuladaEmIndice INTEGER,
    DepreciacaoMes INTEGER,
    Grupo INTEGER,
    PRIMARY KEY (IdTransacao)
);

CREATE TABLE ComplementoListaBem (
    IdBem INTEGER NOT NULL,
    Valor2 INTEGER,
    ValorIndice1 INTEGER,
    ValorEmIndice INTEGER,
    ValorIndice2 INTEGER,
    DepreciacaoEmIndice INTEGER,
    PRIMARY KEY (IdBem)
);

CREATE TABLE RegVinculoGerencial (
    Ordem INTEGER,
    Id INTEGER NOT NULL,
    ContaPatrimonial INTEGER,
    ContaGerencial2 INTEGER,
    ContaGerencial1 INTEGER,
    PRIMARY KEY (Id)
);

CREATE TABLE RegVinculoContabil (
    Ordem INTEGER,
    Id INTEGER NOT NULL,
    Opcoes INTEGER,
    Bases INTEGER,
    ContaPatrimonial INTEGER,
    Codigo TEXT,
    Contas1_0 INTEGER,
    Contas1_1 INTEGER,
    Contas1_2 INTEGER,
    Contas1_3 INTEGER,
    Contas1_4 INTEGER,
    Contas1_5 INTEGER,
    Contas2_0 INTEGER,
    Contas2_1 INTEGER,
    Contas2_2 INTEGER,
    Contas2_3 INTEGER,
    Contas2_4 INTEGER,
    Contas2_5 INTEGER,
    TipoValor INTEGER,
    Filial INTEGER,
    Indicador INTEGER,
    PRIMARY KEY (Id)
);

CREATE TABLE RegEntradaIntegracao (
    Codigo TEXT NOT NULL,
    Ordem INTEGER NOT NULL,
    Valor INTEGER,
    Forma INTEGER,
    Usa INTEGER,
    PRIMARY KEY (Codigo, Ordem)
);

CREATE TABLE RegParcelaBem (
    Ordem INTEGER,
    Id INTEGER NOT NULL,
    IdBem INTEGER,
    Conta INTEGER,
    Valor INTEGER,
    PRIMARY KEY (Id)
);

-- The look-ups made once per asset or per transaction group: without them each is a pass
-- over the whole table.
CREATE INDEX RegTransacaoPorBem ON RegTransacao (IdBem, Data, IdTransacao);
CREATE INDEX ComplementoResumoPorGrupo ON ComplementoResumo (Grupo, IdTransacao);
CREATE INDEX RegValoresCalculadosPorMes ON RegValoresCalculados (Mes, IdBem);
-- The calculation file read branch by branch, in key order.
CREATE INDEX RegCalculoMensalPorFilial ON RegCalculoMensal (Filial, ContaPatrimonial, ContaGerencial, Mes);
-- The assets of one Plano Patrimonial account, asked for account after account.
CREATE INDEX RegBemPorConta ON RegBem (ContaPatrimonial);
-- The agregados of an asset, by its id (the rows of one principal in id order).
CREATE INDEX RegBemPorPrincipal ON RegBem (IdPrincipal);
-- An asset by its code, the record of the lowest addition first (the movement items name
-- their assets by code).
CREATE INDEX RegBemPorCodigo ON RegBem (CodBem, Adicao);
-- The assets in the order of a selection without sort keys (code, addition, value base, id),
-- with the acquisition day the card's selection tests: that selection, of every asset of
-- the company, is read from the index alone, in its order.
CREATE INDEX RegBemEmOrdem ON RegBem (CodBem, Adicao, Tipo, IdBem, DataAquisicao);
-- The special-rate movements of a range of months, in month and asset order.
CREATE INDEX RegMovimentoBemPorMes ON RegMovimentoBem (Mes, IdBem);
