// The tables of the suite's database that hold the servers' records: one per kind of record,
// named after the record, columns named after its fields (conventions in RecordTable.h).
// suite/schema.sql holds the same CREATE TABLE statements.
#pragma once

#include "suite/RecordTable.h"
#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosCalculo.h"
#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/RegistrosConta.h"
#include "idl/suite/RegistrosContabeis.h"
#include "idl/gerador/RegistrosGerador.h"
#include "framework/QKCFRTRegistro.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IIndicesMoeda.h"

#include "idl/suite/IArquivoInventario.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/ILocalizacoes.h"
#include "idl/suite/IMunicipios.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPropriedadesArquivo.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/ITextosBem.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IServidorPropriedades.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IListaMovimentos.h"
#include "idl/suite/IRegistrosLista.h"
#include "idl/suite/IIntegracaoContabil.h"
#include "idl/suite/IVinculosContabeis.h"
#include "idl/suite/IVinculosGerenciais.h"

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>

#pragma pack(push, 1)

// What an asset-list record of the asset server (slot 146) carries beyond its RegBem: the
// second part of the asset's value and the implantation amounts with their values in index
// units (table ComplementoListaBem; an asset without a row: zeros). A storage record of the
// stand-in only: no interface passes it.
struct ComplementoListaBem {
    DWORD IdBem;
    CY Valor2;                    // RegBemCompleto +512
    CY ValorIndice1;              // +680
    CY ValorEmIndice;             // +688
    CY ValorIndice2;              // +696
    CY DepreciacaoEmIndice;       // +720
};

static_assert(sizeof(ComplementoListaBem) == 44);
static_assert(offsetof(ComplementoListaBem, DepreciacaoEmIndice) == 36);

#pragma pack(pop)

namespace qk::suite {

// The table of a stored record. Key columns, besides the record's own fields:
//   RegBem               primary key IdBem (the field at +974)
//   RegTransacao         primary key IdTransacao (+496)
//   RegValoresCalculados IdBem, Mes (16-bit month number)
//   RegContaPlano        Plano ('C' accounting, 'G' managerial), primary key (Plano, Id)
//   RegContaParalela     Plano, IdConta (the account of that chart)
//   RegContaPatrimonial  IdConta
//   ItemPlantaLocal      primary key (Tipo, Numero): Tipo 0 plant, 1 location
//   RegRequerente        IdRequerente
//   RegFilial            Filial (the branch key 1..N, its position in the branch table)
//   RegEmpresa           Filial (the same key)
//   RegHistorico         Codigo (16-bit history code)
//   RegPropriedades      none: one row per company
//   RegSelecaoEmpresa    none: one row per company
//   DadosComplementaresFilial  Filial (the branch key)
//   DEF_FILIAIS_ATIVAS   Usuario: the branches a user may see
//   RegEspecie           CodigoEspecie (the species code, RegBem +28)
//   RegTextoBem          ChaveBem (RegBem +1040), Ordem (the text's place among the asset's)
//   RegLocalizacao       IdLocalizacao (the id of ItemPlantaLocal +156)
//   RegMunicipio         Codigo (RegLocalizacao +158)
//   PropriedadesEmpresa  none: one row per company (none: it keeps no properties file)
//   PropriedadesFilial   primary key (Filial, Dia): the branch key and the 16-bit day number
//                        from which the area is valid
//   ConfiguracaoPlanoQK  none: one row per company (the chart settings of Plano QK slot 7)
//   RegCalculoMensal     primary key (ContaPatrimonial, ContaGerencial, Filial, Mes): the
//                        calculation file's monthly records
//   RegMovimentoBem      IdMovimento: the id of a movement item (special rates slot 13)
//   RegCalculoBem        IdCalculo: the id of a month calculation record (asset slot 36)
//   ItemHistoricoPisCofins  primary key (ChaveBem, Ordem): the asset's key (RegBem +1040) and
//                        the item's place in its history
//   BemSemCiap           primary key IdBem: assets whose CIAP record is missing
//   RegCreditoPisCofins346, RegCreditoPisCofins358  primary key (MesCalculo, Ordem): the
//                        calculation month (16-bit month number) and the record's place

//   RegEntradaBem        IdCalculo (the asset server's month record id: slot 35 selects the
//                        month calculation records and the entries together, by id), Mes
//                        (the 16-bit month of the entry's day)
//   RegCalculoSocietario the corporate values of the calculation file (RegCalculoMensal's
//                        layout and key), kept for the months they changed in
//   RegLancamento        Arquivo (the entries file's name), Ordem (the place in the file),
//                        Lancamento (for a managerial line: the id of its entry; 0 for an
//                        entry), primary key (Arquivo, Id)
//   RegIntegracaoContabil  primary key (Codigo, Mes): the postings recorded by key
//   ItemRateioGerencial  primary key (Codigo, Mes, Ordem): their managerial apportionments
//   RelacionamentoContaGerencial  primary key Ordem: the company's relationship table in order
//   RegTaxaEspecial      IdTaxa: the order in which special rates slot 29 gives the records
//   Registro144          IdBem, Mes (16-bit month number): calculated values slot 27
//   ValorIndiceMoeda     primary key (Indice, Dia): the index name ("" the default series) and
//                        the 16-bit day number
//   MesProcessamento     none: one row per company
//   ComplementoResumo    primary key IdTransacao: what a transaction's summary adds
//   ComplementoListaBem  primary key IdBem: what an asset-list record adds
//   RegListaGerencial, RegGerencialContabil, RegItemPlano  primary key Id (the record's id,
//                        its field at +0); Ordem, the record's place in its server's order
//   ItemMovimento        primary key Id (+0); Ordem, the item's place among the items of its
//                        location (the movement list keeps each group's items together)
//   RegVinculoGerencial, RegParcelaBem  primary key Id (+0); Ordem, the record's place in its
//                        server's order (the parts of one asset in that order)
//   RegVinculoContabil   Ordem, the link's place in its server's order; primary key Id, the
//                        link's id (not part of the record)
//   RegEntradaIntegracao primary key (Codigo, Ordem): the link's code and the entry's place
//                        among the link's entries
//   RegInventario        Arquivo (the inventory file's name), Chave (the key the record is filed
//                        under), primary key (Arquivo, IdRegistro): the collected tags
// The ZEZU server's records are kept whole, in one BLOB column "Registro" (their fields are
// the party registry's; the tests and the demo build them as records):
//   RegZEZUPrincipal     primary key IdParceiro (the party's identifier); Texto1 and Texto2,
//                        the two counted texts that travel beside the main record
//   RegZEZUPessoaFisica, RegZEZUPessoaRelacionada, RegZEZUPessoaJuridica, RegZEZUComplemento,
//   RegZEZUInfoExtras, RegZEZU23, RegZEZU29    primary key IdParceiro: the party's parts
//   RegZEZUTaxas         primary key Chave (the main record's +100)
//   RegContatoZEZU       primary key (IdParceiro, Indice): a party's contacts in order
//   _REG_DF_ZEZU_CONTATOPS, _Reg_InfoExtras_PS   primary key Chave: contacts and extra
//                        information by key
//   RegBlocoZEZU         primary key Numero: the records of the block reader
//   ItemListaLetraZEZU   primary key (Letra, Ordem): the list of a letter in order
template <class Record>
const RecordTable& RecordTableOf();

template <> const RecordTable& RecordTableOf<RegBem>();
template <> const RecordTable& RecordTableOf<RegTransacao>();
template <> const RecordTable& RecordTableOf<RegValoresCalculados>();
template <> const RecordTable& RecordTableOf<RegContaPlano>();
template <> const RecordTable& RecordTableOf<RegContaPatrimonial>();
template <> const RecordTable& RecordTableOf<RegContaParalela>();
template <> const RecordTable& RecordTableOf<ItemPlantaLocal>();
template <> const RecordTable& RecordTableOf<RegRequerente>();
template <> const RecordTable& RecordTableOf<RegFilial>();
template <> const RecordTable& RecordTableOf<RegEmpresa>();
template <> const RecordTable& RecordTableOf<RegHistorico>();
template <> const RecordTable& RecordTableOf<RegPropriedades>();
template <> const RecordTable& RecordTableOf<RegSelecaoEmpresa>();
template <> const RecordTable& RecordTableOf<DadosComplementaresFilial>();
template <> const RecordTable& RecordTableOf<DEF_FILIAIS_ATIVAS>();
template <> const RecordTable& RecordTableOf<RegEspecie>();
template <> const RecordTable& RecordTableOf<RegTextoBem>();
template <> const RecordTable& RecordTableOf<RegLocalizacao>();
template <> const RecordTable& RecordTableOf<RegMunicipio>();
template <> const RecordTable& RecordTableOf<PropriedadesEmpresa>();
template <> const RecordTable& RecordTableOf<PropriedadesFilial>();
template <> const RecordTable& RecordTableOf<ConfiguracaoPlanoQK>();
template <> const RecordTable& RecordTableOf<RegZEZUPrincipal>();
template <> const RecordTable& RecordTableOf<RegZEZUPessoaFisica>();
template <> const RecordTable& RecordTableOf<RegZEZUPessoaRelacionada>();
template <> const RecordTable& RecordTableOf<RegZEZUPessoaJuridica>();
template <> const RecordTable& RecordTableOf<RegZEZUComplemento>();
template <> const RecordTable& RecordTableOf<RegZEZUInfoExtras>();
template <> const RecordTable& RecordTableOf<RegZEZU23>();
template <> const RecordTable& RecordTableOf<RegZEZU29>();
template <> const RecordTable& RecordTableOf<RegZEZUTaxas>();
template <> const RecordTable& RecordTableOf<RegContatoZEZU>();
template <> const RecordTable& RecordTableOf<_REG_DF_ZEZU_CONTATOPS>();
template <> const RecordTable& RecordTableOf<_Reg_InfoExtras_PS>();
template <> const RecordTable& RecordTableOf<RegBlocoZEZU>();
template <> const RecordTable& RecordTableOf<ItemListaLetraZEZU>();
template <> const RecordTable& RecordTableOf<RegCalculoMensal>();
template <> const RecordTable& RecordTableOf<RegMovimentoBem>();
template <> const RecordTable& RecordTableOf<RegCalculoBem>();
template <> const RecordTable& RecordTableOf<ItemHistoricoPisCofins>();
template <> const RecordTable& RecordTableOf<BemSemCiap>();
template <> const RecordTable& RecordTableOf<RegCreditoPisCofins346>();
template <> const RecordTable& RecordTableOf<RegCreditoPisCofins358>();

template <> const RecordTable& RecordTableOf<RegInventario>();
template <> const RecordTable& RecordTableOf<RegEntradaBem>();
template <> const RecordTable& RecordTableOf<RegCalculoSocietario>();
template <> const RecordTable& RecordTableOf<RegLancamento>();
template <> const RecordTable& RecordTableOf<RegIntegracaoContabil>();
template <> const RecordTable& RecordTableOf<ItemRateioGerencial>();
template <> const RecordTable& RecordTableOf<RelacionamentoContaGerencial>();
template <> const RecordTable& RecordTableOf<RegTaxaEspecial>();
template <> const RecordTable& RecordTableOf<Registro144>();
template <> const RecordTable& RecordTableOf<ValorIndiceMoeda>();
template <> const RecordTable& RecordTableOf<MesProcessamento>();
template <> const RecordTable& RecordTableOf<ComplementoResumo>();
template <> const RecordTable& RecordTableOf<ComplementoListaBem>();
template <> const RecordTable& RecordTableOf<RegListaGerencial>();
template <> const RecordTable& RecordTableOf<RegGerencialContabil>();
template <> const RecordTable& RecordTableOf<RegItemPlano>();
template <> const RecordTable& RecordTableOf<ItemMovimento>();
template <> const RecordTable& RecordTableOf<RegVinculoGerencial>();
template <> const RecordTable& RecordTableOf<RegVinculoContabil>();
template <> const RecordTable& RecordTableOf<RegEntradaIntegracao>();
template <> const RecordTable& RecordTableOf<RegParcelaBem>();

// Every record table, in the order of schema.sql.
std::span<const RecordTable* const> AllRecordTables();

// The CREATE TABLE statements of every record table, each ended by ";" and a blank line.
std::string RecordTablesSql();

// An index that the stand-ins' statements are written for: its name, its table and its key
// columns in order (compared with the columns' own, binary, collation).
struct IndiceConsultas {
    const char* nome;
    const char* tabela;
    const char* colunas[5];   // ended by the first null, if fewer
};

// Every such index, in the order of schema.sql.
std::span<const IndiceConsultas> IndicesDasConsultas();

// The statement that creates `indice` under `nome`.
std::string CriaIndiceSql(const IndiceConsultas& indice, const std::string& nome);

// Builds a record from the current row of `statement` (a one-row read). See RecordBuilder.
template <class Record>
bool BuildRecord(sqlite3_stmt* statement, Record& record)
{
    return RecordBuilder(RecordTableOf<Record>(), statement).Build(record);
}

}   // namespace qk::suite
