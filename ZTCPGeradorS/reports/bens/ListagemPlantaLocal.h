// The run of the asset listings by plant (CMAPlantaBem) and by location (CMALocalBem), one
// template over their frame (ListagemPorItem.h). Where the listings differ, T::kPorLocal
// decides:
//   - the items walked: plants (selection kind 21, plant server slots 21/22) or locations
//     (kind 22, location server slots 22/23), and the header record of band 1;
//   - the sort block: sent per plant, or once before the locations;
//   - variable 1035: the plant listing subtracts the months as they are, the location listing
//     floors the difference at 0;
//   - the plant, location and localization groups of the asset line, and the requester that
//     only the plant listing reads;
//   - the transaction period test: the location listing also counts splits and merges.
// Included only by the frame's source.
#pragma once

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/AuxiliaresBens.h"
#include "ZTCPGeradorS/reports/bens/ListagemBens.h"
#include "ZTCPGeradorS/reports/VocabularioBens.h"
#include "framework/DiaMesAno.h"
#include "framework/QKCFRT.h"
#include "framework/TextoRelatorio.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace listagem {

inline constexpr std::int32_t kFaixaCabecalho = 1;
inline constexpr std::int32_t kFaixaBem = 2;
inline constexpr std::int32_t kFaixaTransacao = 3;
inline constexpr std::int32_t kFaixaFimItem = 5;
inline constexpr std::int32_t kFaixaFim = 6;
inline constexpr std::int32_t kFaixasTitulo = 2;

// More of a kind than any company has: a server's garbage count must not make the run
// allocate without bound.
inline constexpr DWORD kMaximoItens = 1'000'000;
inline constexpr std::size_t kMaximoFiliais = 500;

// An asset skipped before the filters: with `calcul` set, one acquired in a month after
// DT_CALCULO; `reldat` 1 one with state bit 0x4 or 0x8, 5 one without 0x4, 6 one without 0x8.
inline bool ForaDoCalculoOuEstado(const DCP_REL_PARAMETROS& p, const RegBem& bem)
{
    const WORD aquisicao = bem.DataAquisicao;
    if (p.calcul != 0 && DiaParaCompetencia(&aquisicao) > p.DT_CALCULO)
        return true;
    const DWORD estado = bem.Atributos;
    return (p.reldat == 1 && (estado & 0xC) != 0) || (p.reldat == 5 && (estado & 0x4) == 0) ||
           (p.reldat == 6 && (estado & 0x8) == 0);
}

// Whether a transaction of the kind makes an asset pass the transaction period test: 5 to 8
// and 11 by their parameters; with `comDesmembramentos` (the location listing) also 9, 21 and
// 22 (bemdes) and 10 and 20 (bemagl).
inline bool TipoNoPeriodo(const DCP_REL_PARAMETROS& p, unsigned tipo, bool comDesmembramentos)
{
    switch (tipo) {
    case 5: return p.bembto != 0;
    case 6: return p.bembpa != 0;
    case 7: return p.bemvto != 0;
    case 8: return p.bemvpa != 0;
    case vocabulario::kTransferencia: return p.bemtra != 0;
    case 9:
    case 21:
    case 22: return comDesmembramentos && p.bemdes != 0;
    case 10:
    case 20: return comDesmembramentos && p.bemagl != 0;
    default: return false;
    }
}

// The value-base masks of the asset server (slot 34).
inline RegFiltroBens MascarasValor(const DCP_REL_PARAMETROS& p)
{
    RegFiltroBens f{};
    f.BasesValor = (p.valori ? 0x10000000u : 0) | (p.adicao ? 0x20000000u : 0) | (p.lautec ? 0x40000000u : 0) |
                   (p.decret ? 0x80000000u : 0);
    f.Situacao = (p.coresp ? 0x1u : 0) | 0x4u | 0x2u | (p.BensAtivos != 0 ? 0x40u : 0);
    f.Opcoes = p.vlrsoc ? 0x1u : 0;
    return f;
}

inline int ComparaClassificacao(const ItemPlantaLocal& a, const ItemPlantaLocal& b)
{
    return ::strncasecmp(a.Codigo, b.Codigo, sizeof a.Codigo);
}

// An item built from a creator's record: code, classification (30), name (50), id.
inline ItemPlantaLocal ItemDoRegistro(const DCP_REL_REGISTRO_CONTA& registro)
{
    ItemPlantaLocal item{};
    const auto texto = [](const std::uint8_t* campo, std::size_t largura) {
        const char* c = reinterpret_cast<const char*>(campo);
        return std::string(c, strnlen(c, largura));
    };
    USHORT codigo = 0;
    TextoParaUShort(texto(registro.Codigo, sizeof registro.Codigo).c_str(), &codigo);
    item.Numero = codigo;
    auxbens::Copia(item.Codigo, texto(registro.Classificacao, sizeof registro.Classificacao), 30);
    auxbens::Copia(item.Descricao, texto(registro.Nome, sizeof registro.Nome), 50);
    item.Id = registro.PosicaoCP;
    return item;
}

// The run, the same for both listings; a friend of the frame (ListagemPorItem.h).
struct ExecucaoPorItem {
// ---- The branches ----------------------------------------------------------------------------

// The visible branches and the company's branch table. With `paraEmAberturaNegativa` (the
// location listing) a negative open of the branch access server ends it with false, both
// left empty.
template <class T>
static bool CarregaFiliais(T& r, const std::string& empresa, WORD usuario, bool paraEmAberturaNegativa)
{
    r.ConectaPermissoes();
    hrUltimo = r.m_servidores.AcessoFiliais()->Abre(
        BlocoFiliais(empresa, r.m_contexto.rParametros.hUsuario, r.m_contexto.rParametros.nSecao));
    if (paraEmAberturaNegativa && FAILED(hrUltimo)) {
        r.m_servidores.Executa(T::kLiberaAcessoFiliais);
        return false;
    }
    DEF_FILIAIS_ATIVAS ativas{};
    hrUltimo = r.m_servidores.AcessoFiliais()->LeFiliaisAtivas(usuario, &ativas);
    WORD quantidade = 0;
    hrUltimo = r.m_servidores.Filial()->QuantidadeFiliais(&quantidade);
    r.m_nFiliaisVisiveis = 0;
    for (std::size_t b = 0; b < kMaximoFiliais; ++b)
        if (ativas.FiliaisAtivas[b] != 0)
            r.m_filiaisVisiveis[r.m_nFiliaisVisiveis++] = static_cast<WORD>(b);
    r.m_servidores.Executa(T::kLiberaAcessoFiliais);
    r.m_tabelaFiliais.assign(quantidade, RegFilial{});
    if (quantidade != 0)
        hrUltimo = r.m_servidores.Filial()->LeFiliais(quantidade, r.m_tabelaFiliais.data());
    return true;
}

// ---- One asset's period and transactions ----------------------------------------------------

template <class T>
static std::vector<DWORD> IdsTransacoes(T& r, DWORD idBem)
{
    DWORD quantidade = 0;
    DWORD reservado = 0;
    hrUltimo = r.m_servidores.Transacoes()->QuantidadeDoBem(idBem, &quantidade, &reservado);
    std::vector<DWORD> ids(std::min(quantidade, kMaximoItens), 0);
    if (!ids.empty())
        hrUltimo = r.m_servidores.Transacoes()->LeIds(static_cast<DWORD>(ids.size()), ids.data());
    return ids;
}

// Whether the asset has a transaction of a selected kind dated within datinit..datfimt (both
// bounds inclusive; 0 is no open bound here).
template <class T>
static bool TemTransacaoNoPeriodo(T& r, DWORD idBem)
{
    const DCP_REL_PARAMETROS& p = r.m_parametros;
    for (DWORD id : IdsTransacoes(r, idBem)) {
        RegTransacao t{};
        hrUltimo = r.m_servidores.Transacoes()->LeTransacao(id, &t);
        if (t.Data < p.datinit || t.Data > p.datfimt)
            continue;
        if (TipoNoPeriodo(p, vocabulario::TipoTransacao(t.Atributos), T::kPorLocal))
            return true;
    }
    return false;
}

// One account of the asset chart and its linked account of the accounting chart.
template <class T>
static RegContaPlano ContaContabil(T& r, DWORD idConta, RegContaPatrimonial* patrimonial = nullptr)
{
    RegContaPatrimonial conta{};
    hrUltimo = r.m_servidores.PlanoPatrimonial()->LeConta(idConta, &conta);
    RegContaPlano contabil{};
    hrUltimo = r.m_servidores.PlanoContabil()->LeConta(conta.IdContaContabil, &contabil);
    if (patrimonial)
        *patrimonial = conta;
    return contabil;
}

// The transactions section (band 3) of the asset, as these two listings run it: every
// transaction of a selected kind in datinit..datfimt prints, whatever accounts it touches,
// with its amounts unsigned and a transfer as "Transferência"; a history that cannot be read
// leaves the zeroed record. True when any transaction lay in the period.
template <class T>
static bool ImprimeTransacoes(T& r, DWORD idBem)
{
    const ServidoresTransacoes servidores{r.m_servidores.Transacoes(), r.m_servidores.PlanoPatrimonial(),
                                          r.m_servidores.PlanoContabil(), r.m_servidores.PlanoGerencial(),
                                          r.m_servidores.Plantas(),       r.m_servidores.Locais(),
                                          r.m_servidores.Historicos(),    r.m_servidores.Filial()};
    OpcoesTransacoes opcoes;
    opcoes.conta = OpcoesTransacoes::Conta::Nenhuma;
    opcoes.sinal = 1;
    opcoes.textoTransferencia = "Transferência";
    opcoes.historicoEncerra = false;
    return ListaTransacoes(servidores, *r.m_contexto.pMemorias, r.impressao, r.m_parametros, idBem,
                           r.m_parametros.datinit, r.m_parametros.datfimt, opcoes)
        .noPeriodo;
}

template <class T>
static bool LeRegistroCalculo(T& r, const RegBem* bem)
{
    Registro144 registro{};
    const HRESULT hr = r.m_servidores.Valores()->LeMes(bem->IdBem, r.m_parametros.DT_CALCULO, &registro);
    hrUltimo = hr;
    if (hr < 0 || hr == 1)
        return false;
    r.m_contexto.pMemorias->SetRegistro144(&registro);
    return true;
}

// ---- The run ----------------------------------------------------------------------------------

// The band-1 record of an item: the item's code, classification and name (and for a location
// its own code and requester) in a zeroed record.
template <class T>
static ItemPlantaLocal Cabecalho(const ItemPlantaLocal& item)
{
    ItemPlantaLocal c{};
    c.Numero = item.Numero;
    auxbens::Copia(c.Codigo, auxbens::Texto(item.Codigo), 30);
    if constexpr (T::kPorLocal) {
        auxbens::Copia(c.CodigoProprio, auxbens::Texto(item.CodigoProprio), 12);
        auxbens::Copia(c.Descricao, auxbens::Texto(item.Descricao), 100);
        c.IdRequerente = item.IdRequerente;
    } else {
        auxbens::Copia(c.Descricao, auxbens::Texto(item.Descricao), 50);
    }
    return c;
}

// The localization of `idLocalizacao` and its municipality into 1400-1408.
template <class T>
static void Localizacao(T& r, DWORD idLocalizacao)
{
    CMemorias& memorias = *r.m_contexto.pMemorias;
    RegLocalizacao localizacao{};
    RegMunicipio municipio{};
    if (idLocalizacao != 0) {
        hrUltimo = r.m_servidores.Localizacoes()->AbreLeitura();
        hrUltimo = r.m_servidores.Localizacoes()->LeLocalizacao(idLocalizacao, &localizacao);
        hrUltimo = r.m_servidores.Localizacoes()->FechaLeitura();
        hrUltimo = r.m_servidores.Municipios()->LeMunicipio(localizacao.Municipio, &municipio);
        memorias.SetTexto(&AreaTrabalho::W16, auxbens::Texto(municipio.Nome).c_str());
        memorias.SetTexto(&AreaTrabalho::W17, auxbens::Texto(municipio.Uf).c_str());
        memorias.Trabalho.W18 = static_cast<std::int32_t>(municipio.Numero);
    } else {
        memorias.SetTexto(&AreaTrabalho::W16, "");
        memorias.SetTexto(&AreaTrabalho::W17, "");
        memorias.Trabalho.W18 = 0;
    }
    memorias.SetLocalizacao(&localizacao);
}

// One asset at position j of the item's ids; true when it was listed.
template <class T>
static bool UmBem(T& r, std::size_t j, const ItemPlantaLocal& item, bool& itemImpresso)
{
    const DCP_REL_PARAMETROS& p = r.m_parametros;
    CMemorias& memorias = *r.m_contexto.pMemorias;
    const GruposListagem& g = r.m_grupos;

    // 1. The asset, its related record and its age in months.
    RegBem bem{};
    hrUltimo = r.m_servidores.Bens()->LeBem(r.m_ids[j], &bem);
    ChaveBem relacionado{};
    if (bem.IdPrincipal != 0)
        hrUltimo = r.m_servidores.Bens()->LeChave(bem.IdPrincipal, &relacionado);
    const WORD calculo = memorias.Trabalho.W9;
    const WORD aquisicao = bem.DataAquisicao;
    const int meses = DiaParaCompetencia(&calculo) - DiaParaCompetencia(&aquisicao);
    memorias.nMesesBem = static_cast<WORD>(T::kPorLocal && meses < 0 ? 0 : meses);

    // 2, 3. Out of the calculation month or of the state asked for.
    if (ForaDoCalculoOuEstado(p, bem))
        return false;

    // 4, 5. The species and the filters.
    RegEspecie especieBem{};
    r.especie.LeEspecie(bem.Especie, &especieBem);
    r.especie.VerificaErro(T::kFonte, T::kLinhaLeEspecie);
    if (!r.FiltraDataBem(bem, especieBem))
        return false;
    if ((p.datinit != 0 || p.datfimt != 0) && !r.TemTransacaoNoPeriodo(bem.IdBem))
        return false;

    // 6. The item's header before its first listed asset.
    if (!itemImpresso) {
        if constexpr (T::kPorLocal) {
            r.m_local = Cabecalho<T>(item);
            memorias.SetLocal(&r.m_local);
        } else {
            r.m_planta = Cabecalho<T>(item);
            memorias.SetPlanta(&r.m_planta);
        }
        r.impressao.ImprimeFaixa(kFaixaCabecalho, true, false, false, 0);
        itemImpresso = true;
    }

    // 7. The supplier.
    if (g.fornecedor && r.m_cliente) {
        r.m_parceiro.Registro.Codigo = bem.Fornecedor;
        r.m_cliente->Le(&r.m_parceiro, 0);
    }

    // 8, 9. The records of the line; the transfer variables get the current and inclusion
    // accounts, read into buffers of their own.
    Registro576 valores{};
    Registro494 textos{};
    RegContaPlano conta = ContaContabil(r, bem.ContaPatrimonial);
    memorias.SetContaDestino(&conta);
    conta = ContaContabil(r, bem.ContaPatrimonialInclusao);
    memorias.SetContaOrigem(&conta);
    RegContaPlano gerencial{};
    hrUltimo = r.m_servidores.PlanoGerencial()->LeConta(bem.ContaGerencial, &gerencial);
    memorias.SetGerencialDestino(&gerencial);
    gerencial = {};
    hrUltimo = r.m_servidores.PlanoGerencial()->LeConta(bem.ContaGerencialInclusao, &gerencial);
    memorias.SetGerencialOrigem(&gerencial);

    // 10 to 12. Plant, location and localization.
    if constexpr (T::kPorLocal) {
        if (g.planta)
            hrUltimo = r.m_servidores.Plantas()->LePlanta(bem.Planta, &r.m_planta);
        if (g.local || g.localizacao)
            hrUltimo = r.m_servidores.Locais()->LeLocal(bem.Local, &r.m_local);
        if (g.localizacao)
            Localizacao(r, static_cast<DWORD>(r.m_local.IdLocalizacao));
    } else {
        if (g.planta || g.localizacao)
            hrUltimo = r.m_servidores.Plantas()->LePlanta(bem.Planta, &r.m_planta);
        if (g.localizacao)
            Localizacao(r, static_cast<DWORD>(r.m_planta.IdLocalizacao));
        if (g.local)
            hrUltimo = r.m_servidores.Locais()->LeLocal(bem.Local, &r.m_local);
    }

    // 13. The current account, read once for consecutive assets of one account: its nature
    // and the accounting-chart account that variables 300-349 show.
    if (r.m_idContaCache == 0 || r.m_idContaCache != bem.ContaPatrimonial) {
        RegContaPatrimonial patrimonial{};
        r.m_contaContabil = ContaContabil(r, bem.ContaPatrimonial, &patrimonial);
        r.m_idContaCache = bem.ContaPatrimonial;
        r.m_naturezaCache = vocabulario::Natureza(patrimonial.Atributos);
    }

    // 14. The managerial account.
    if (g.gerencial)
        hrUltimo = r.m_servidores.PlanoGerencial()->LeConta(bem.ContaGerencial, &r.m_contaGerencial);

    // 15 to 17. The asset's nature (its own, else its account's), texts, values, calculation.
    const unsigned propria = vocabulario::Natureza(bem.Atributos);
    const unsigned natureza = propria != 0 ? propria : r.m_naturezaCache;
    if (g.registro494)
        textos = TextosBem(bem, especieBem, natureza);
    // With `calcul` 1 the calculated values read for the item; a record the server did not
    // give counts as zeros.
    static const RegValoresCalculados kSemValores{};
    const RegValoresCalculados* calculados =
        p.calcul == 1 ? (j < r.m_valores.size() ? &r.m_valores[j] : &kSemValores) : nullptr;
    valores = ValoresBem(bem, calculados, natureza == r.m_naturezaCache ? 1 : -1);
    r.LeRegistroCalculo(&bem);

    // 18 to 20.
    r.impressao.SetGravaPaginas(true);
    NumerosFiliais(bem, r.m_tabelaFiliais);
    memorias.SetRegistro576(&valores);
    HistoricoBem(*r.m_servidores.Historicos(), memorias, bem);

    // 21 to 23. The groups into the report variables.
    if (g.bem) {
        memorias.SetTexto(&AreaTrabalho::W1, auxbens::Texto(relacionado.CodBem).c_str());
        memorias.SetBem(&bem);
    }
    if (g.planta)
        memorias.SetPlanta(&r.m_planta);
    if (g.local) {
        memorias.SetLocal(&r.m_local);
        if constexpr (!T::kPorLocal) {
            RegRequerente requerente{};
            hrUltimo = r.m_servidores.Requerentes()->LeRequerente(r.m_local.IdRequerente, &requerente);
            memorias.SetRequerente(&requerente);
        }
    }
    memorias.SetConta(&r.m_contaContabil);
    if (g.gerencial)
        memorias.SetContaGerencial(&r.m_contaGerencial);
    if (g.especie)
        memorias.SetEspecie(&especieBem);
    if (g.registro494)
        memorias.SetRegistro494(&textos);
    if (g.fornecedor)
        memorias.SetFornecedor(&r.m_parceiro);

    // 24, 25. The line and its transactions.
    r.impressao.ImprimeFaixa(kFaixaBem, true, false, false, 0);
    if (p.datinit != 0 || p.datfimt != 0)
        r.ImprimeTransacoes(bem.IdBem);
    return true;
}

template <class T>
static void EnviaOrdem(T& r)
{
    // The fourteen words from mParam_Sort on (its twelve keys, trans_saida/trans_entrada and
    // Nivel); the fifteenth is never written.
    std::memcpy(r.m_ordem, r.m_parametros.mParam_Sort, 14 * sizeof(WORD));
    BlocoOrdemBens ordem{};
    std::memcpy(ordem.Chaves, r.m_ordem, sizeof ordem.Chaves);
    hrUltimo = r.m_servidores.Bens()->DefineOrdem(ordem);
}

// One plant or location.
template <class T>
static void UmItem(T& r, const ItemPlantaLocal& item)
{
    DCP_REL_PARAMETROS& p = r.m_parametros;
    hrUltimo = r.m_servidores.Bens()->IniciaSelecao();
    std::memset(r.m_selecao.IdGrupo, 0, sizeof r.m_selecao.IdGrupo);
    std::snprintf(r.m_selecao.IdGrupo, sizeof r.m_selecao.IdGrupo, "%ld", static_cast<long>(static_cast<LONG>(item.Id)));
    r.m_ids.clear();
    if constexpr (!T::kPorLocal)
        EnviaOrdem(r);

    DWORD quantidade = 0;
    hrUltimo = r.m_servidores.Bens()->QuantidadeConsulta(&r.m_selecao, &quantidade);
    if (p.pesquisa) {
        quantidade = 0;
        hrUltimo = r.m_servidores.Bens()->QuantidadePesquisa(&r.m_pesquisa, &quantidade);
    }
    if (quantidade == 0)
        return;
    r.m_ids.assign(std::min(quantidade, kMaximoItens), 0);
    hrUltimo = r.m_servidores.Bens()->LeIdsSelecao(static_cast<DWORD>(r.m_ids.size()), r.m_ids.data());

    if (p.calcul == 1) {
        p.BEM_INI = r.m_ids.front();
        p.BEM_FIM = r.m_ids.back();
        r.m_valores.assign(r.m_ids.size(), RegValoresCalculados{});
        std::vector<DWORD> copia = r.m_ids;
        const WORD mes = p.DT_CALCULO;
        IValoresCalculados* valores = r.m_servidores.Valores();
        hrUltimo = valores->LeValoresLista(static_cast<DWORD>(copia.size()), &mes, r.m_valores.data(), 4,
                                           copia.data(), p.BEM_INI, p.BEM_FIM);
    }

    bool itemImpresso = false;
    r.m_idContaCache = 0;
    r.m_naturezaCache = 0;
    for (std::size_t j = 0; j < r.m_ids.size(); ++j)
        UmBem(r, j, item, itemImpresso);

    if (itemImpresso) {
        r.impressao.ImprimeFaixa(kFaixaFimItem, true, false, false, 0);
        if (r.lSemQuebraPagina == 0)
            r.impressao.NovaPagina(false, 0);
    }
}

template <class T>
static bool Imprime(T& r)
{
    // 1. The output.
    r.m_contexto.nFaixasTitulo = kFaixasTitulo;
    r.impressao.SetContexto(r.m_contexto);
    if (!r.impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }
    // 2. The servers.
    const DEF_PARAMETROS_DIALOGO& dialogo = r.m_contexto.rParametros;
    const std::string empresa = auxbens::Texto(dialogo.sEmpresa);
    if (!r.AbreServidores(empresa, dialogo.hUsuario, dialogo.nSecao))
        return false;

    // 3. The groups the layout asks for.
    r.m_grupos = MarcaGrupos(r.m_contexto);

    // 4. The items: the creator's records, or every item of the company.
    r.m_itens.clear();
    if (r.m_nRegistrosConta != 0 && r.m_pRegistrosConta) {
        for (DWORD i = 0; i < r.m_nRegistrosConta; ++i)
            r.m_itens.push_back(ItemDoRegistro(r.m_pRegistrosConta[i]));
    } else {
        r.CarregaItens();
    }
    hrUltimo = r.m_servidores.Bens()->IniciaSelecao();
    std::stable_sort(r.m_itens.begin(), r.m_itens.end(), [](const ItemPlantaLocal& a, const ItemPlantaLocal& b) {
        return ComparaClassificacao(a, b) < 0;
    });

    // 5. The value-base masks and the fixed fields of the selection.
    const RegFiltroBens mascaras = MascarasValor(r.m_parametros);
    hrUltimo = r.m_servidores.Bens()->DefineFiltro(&mascaras);
    r.m_selecao = {};
    r.m_selecao.TipoConsulta = 31;
    r.m_selecao.Selecao = T::kPorLocal ? 22 : 21;
    r.m_selecao.Qualificador = 0;
    r.m_selecao.Campo228 = 1;

    // 6, 7. The business-party client, the search.
    r.m_parceiro = {};
    CQKCFRT cliente;
    r.m_cliente = &cliente;
    if (r.m_grupos.fornecedor)
        cliente.Abre(empresa.c_str(), dialogo.hUsuario, static_cast<DWORD>(dialogo.nSecao));
    r.m_pesquisa.ATIVARFILIAIS = 1;
    if constexpr (T::kPorLocal)
        EnviaOrdem(r);

    // 8. Each item.
    for (const ItemPlantaLocal& item : r.m_itens)
        UmItem(r, item);

    // 9. The end.
    r.impressao.ImprimeFaixa(kFaixaFim, true, false, false, 0);
    r.m_ids.clear();
    r.m_valores.clear();
    r.LiberaServidores();
    cliente.LiberaServidores();
    r.m_cliente = nullptr;
    r.impressao.Finaliza();
    return true;
}
};

}   // namespace listagem
