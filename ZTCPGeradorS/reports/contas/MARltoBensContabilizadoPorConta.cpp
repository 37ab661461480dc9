/*
 * Builds the list of posting records for the assets' values of one calculation month. The run
 * opens the servers, reads the active branches, two property flags, the month's values and the
 * accounting links, and then matches links against values branch by branch. A match adds one or
 * more 'C' records, each preceded by up to two managerial 'G' records. The current branch, the
 * flags and the values are members that the matching methods read, so they must be set before the
 * links are worked through. Most server results are kept in hrUltimo, and only some of them stop
 * the run.
 */
#include "ZTCPGeradorS/reports/contas/MARltoBensContabilizadoPorConta.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/reports/ContasComposicao.h"
#include "ZTCPGeradorS/reports/ListasRegistro.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IServidorPropriedades.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

namespace {

// Value bases (the high byte of RegEntradaBem +2).
constexpr unsigned kVO = 0;
constexpr unsigned kAD = 1;
constexpr unsigned kLT = 2;
constexpr unsigned kDE = 3;
constexpr unsigned kVS = 5;

// The low byte is dropped: a Tipo of 0x0301 gives 3, which is kDE.
unsigned BaseDe(const RegEntradaBem& valor)
{
    return valor.Tipo >> 8;
}

// The value bases a link admits by its base flags: all four posted bases with 0x01, else VO
// and AD with 0x02, LT with 0x04, DE with 0x08. CE and VS are never admitted.
bool Admite(std::uint8_t bases, unsigned base)
{
    // The comparison relies on the four posted bases being numbered 0 to 3, so 5 (kVS) fails it.
    // Without this bit the others combine: 0x06 admits 0, 1 and 2 but not 3.
    if (bases & 0x01)
        return base <= kDE;
    return ((bases & 0x02) && (base == kVO || base == kAD)) || ((bases & 0x04) && base == kLT) ||
           ((bases & 0x08) && base == kDE);
}

// The flags of a posting record: 0x01 and 0x08 always, 0x02 and 0x04 from the option bits.
WORD FlagsLancamento(std::uint8_t opcoes)
{
    // The mask keeps other option bits out of the record: options of 0 give 0x09, and options of
    // 0x06 give 0x0F.
    return static_cast<WORD>(0x01 | 0x08 | (opcoes & 0x06));
}

constexpr std::size_t kCapacidadeInicial = 200;
constexpr std::size_t kCrescimento = 100;
// The properties server's flag word bits.
constexpr DWORD kFlagA = 0x8000000;
constexpr DWORD kFlagB = 0x4000000;
// The highest branch number that counts.
constexpr WORD kUltimaFilial = 499;

}   // namespace

CMARltoBensContabilizadoPorConta::CMARltoBensContabilizadoPorConta() = default;

// Imprime leaves the servers open on its way out, also when it returns early, so they are closed
// and released here.
CMARltoBensContabilizadoPorConta::~CMARltoBensContabilizadoPorConta()
{
    LiberaListas();
    LiberaInterfaces();
}

// Orders by branch, then asset account, then date: branch 1 with account 50 comes before branch 2
// with account 10. The value base takes no part, so values that differ only there keep the order
// in which they were read.
bool CMARltoBensContabilizadoPorConta::ComparaValorMes(const RegEntradaBem& a, const RegEntradaBem& b)
{
    // The record is packed: its fields are copied before they are compared.
    const auto chave = [](const RegEntradaBem& v) {
        const WORD filial = v.Filial;
        const std::uint32_t conta = v.ContaPatrimonial;
        const WORD data = v.Data;
        return std::tuple(filial, conta, data);
    };
    return chave(a) < chave(b);
}

// Room is added as soon as the list is full, not on the next call: the 200th item raises the
// capacity to 300. That may move the items in memory, so no pointer to one may be held across
// calls. m_capacidade must match what was reserved, which is why Imprime sets both together.
void CMARltoBensContabilizadoPorConta::AdicionaItem(std::uint8_t tipo, char letra, std::uint32_t idBem,
                                                    const RegLancamento& lancamento)
{
    m_itens.push_back({tipo, letra, idBem, lancamento});
    if (m_itens.size() >= m_capacidade) {
        m_capacidade += kCrescimento;
        m_itens.reserve(m_capacidade);
    }
}

namespace {

using servidores::Servidor;
namespace sv = servidores;

// Every creation keeps its result and a failed one ends the run; the opens keep theirs and a
// failed one ends the run, but for the link server's reading start, which goes on.
constexpr sv::Passo kAberturaRltoContabilizado[] = {
    sv::Cria(Servidor::ArquivoCalculo).Guarda(),
    sv::Cria(Servidor::ValoresCalculados).Guarda(),
    sv::Cria(Servidor::PlanoPatrimonial).Guarda(),
    sv::Cria(Servidor::PlanoContabil).Guarda(),
    sv::Cria(Servidor::Filial).Guarda(),
    sv::Cria(Servidor::AcessoFiliais).Guarda(),
    sv::Cria(Servidor::Bens).Guarda(),
    sv::Cria(Servidor::Transacoes).Guarda(),
    sv::Cria(Servidor::VinculosContabeis).Guarda(),
    sv::Cria(Servidor::IntegracaoContabil).Guarda(),
    sv::Cria(Servidor::PlanoPatrimonial2).Guarda(),
    sv::Abre(Servidor::PlanoPatrimonial).Guarda().Para(),
    sv::Abre(Servidor::Filial).Guarda().Para(),
    sv::Abre(Servidor::AcessoFiliais).Guarda().Para(),
    sv::Abre(Servidor::PlanoContabil).Guarda().Para(),
    sv::Prepara(Servidor::PlanoContabil).Guarda().Para(),
    sv::Abre(Servidor::Bens).Guarda().Para(),
    sv::Abre(Servidor::Transacoes).Guarda().Para(),
    sv::Abre(Servidor::VinculosContabeis).Guarda().Para(),
    sv::AbreLeitura(Servidor::VinculosContabeis).Guarda(),
    sv::Prepara(Servidor::IntegracaoContabil).Guarda().Para(),
    sv::Abre(Servidor::IntegracaoContabil).Guarda().Para(),
    sv::Abre(Servidor::PlanoPatrimonial2).Guarda().Para(),
    sv::Abre(Servidor::ValoresCalculados, sv::kValoresSecaoQuartoZero).Guarda().Para(),
    sv::AbreLeitura(Servidor::PlanoPatrimonial2).Guarda().Para(),
};
// The closes keep no result.
constexpr sv::Passo kLiberacaoRltoContabilizado[] = {
    sv::Fecha(Servidor::VinculosContabeis),
    sv::Fecha(Servidor::IntegracaoContabil),
    sv::FechaLeitura(Servidor::PlanoPatrimonial2),
    sv::Libera(Servidor::ArquivoCalculo),
    sv::Libera(Servidor::ValoresCalculados),
    sv::Libera(Servidor::PlanoPatrimonial),
    sv::Libera(Servidor::PlanoContabil),
    sv::Libera(Servidor::Filial),
    sv::Libera(Servidor::AcessoFiliais),
    sv::Libera(Servidor::Bens),
    sv::Libera(Servidor::Transacoes),
    sv::Libera(Servidor::VinculosContabeis),
    sv::Libera(Servidor::IntegracaoContabil),
    sv::Libera(Servidor::PlanoPatrimonial2),
};
// The properties server, for its flag word (Chamada 0); its open's result is kept whatever it
// is.
constexpr sv::Passo kPropriedadesRltoContabilizado[] = {
    sv::Cria(Servidor::Propriedades).Guarda(),
    sv::Abre(Servidor::Propriedades).Guarda(),
    sv::Chamada(0),
    sv::Libera(Servidor::Propriedades),
};

}   // namespace

bool CMARltoBensContabilizadoPorConta::AbreInterfaces(const std::string& empresa, WORD usuario, LONG secao)
{
    if (empresa.empty())
        return false;
    return m_servidores.Executa(kAberturaRltoContabilizado, sv::Abertura{empresa, usuario, secao});
}

void CMARltoBensContabilizadoPorConta::LiberaInterfaces()
{
    m_servidores.Executa(kLiberacaoRltoContabilizado);
}

// The capacity count goes back to its starting value along with the list, since the list has given
// up its items.
void CMARltoBensContabilizadoPorConta::LiberaListas()
{
    m_filiais.clear();
    m_valores.clear();
    m_idsVinculos.clear();
    m_itens.clear();
    m_itens.shrink_to_fit();
    m_capacidade = kCapacidadeInicial;
}

// Branch numbers run from 1 and index FiliaisAtivas directly. With three branches of which the
// second is inactive, the list becomes 1 and 3; with 600 branches the walk stops at 499. Number 0
// is left out, as a link uses it to mean all branches.
void CMARltoBensContabilizadoPorConta::CarregaFiliais()
{
    m_filiais.clear();
    DEF_FILIAIS_ATIVAS ativas{};
    hrUltimo = m_servidores.AcessoFiliais()->LeFiliaisAtivas(m_contexto.rParametros.hUsuario, &ativas);
    WORD quantidade = 0;
    hrUltimo = m_servidores.Filial()->QuantidadeFiliais(&quantidade);
    std::vector<RegFilial> filiais(quantidade);
    if (!filiais.empty())
        hrUltimo = m_servidores.Filial()->LeFiliais(quantidade, filiais.data());
    const WORD ultima = std::min<WORD>(quantidade, kUltimaFilial);
    for (WORD filial = 1; filial <= ultima; ++filial)
        if (ativas.FiliaisAtivas[filial] != 0)
            m_filiais.push_back(filial);
}

// Adds the managerial counterpart of a 'C' record: the debit account comes from the link, the
// credit account from that record, and the managerial account and amount from the asset's value.
// Nothing is added unless both account reads return exactly 0. The options are passed separately
// because the caller may add bits to those of the link.
void CMARltoBensContabilizadoPorConta::MontaItemConta(const RegVinculoContabil& vinculo, const RegEntradaBem& valor,
                                                      const RegLancamento& contabil, std::uint8_t opcoes)
{
    RegContaPatrimonial patrimonial{};
    hrUltimo = m_servidores.PlanoPatrimonial2()->LeConta(vinculo.ContaPatrimonial, &patrimonial);
    if (hrUltimo > 0)
        AfxMessageBox("Erro na leitura do Plano Patrimonial.", MB_OK);
    // Neither a failure nor a positive answer builds an item on an account never read.
    if (hrUltimo != 0)
        return;
    RegContaPlano conta{};
    // Only the success of this read matters; the account's contents are not used further.
    if ((hrUltimo = m_servidores.PlanoContabil()->LeConta(patrimonial.IdContaContabil, &conta)) != 0)
        return;
    RegLancamento gerencial{};
    gerencial.Flags = FlagsLancamento(opcoes);
    gerencial.Data = valor.Data;
    gerencial.Conta = patrimonial.IdContaContabil;
    gerencial.Filial = m_filialAtual;
    gerencial.ContaDebito = vinculo.Contas1[3];
    gerencial.ContaCredito = contabil.ContaCredito;
    gerencial.ContaGerencial = valor.ContaGerencial;
    gerencial.Valor.int64 = valor.Valores[0].int64;
    AdicionaItem(1, 'G', valor.IdBem, gerencial);
}

// Turns one link into items for the branch in m_filialAtual. A value must match the branch, the
// link's asset account, the calculation month and the admitted bases, and must not carry attribute
// 0x08. One value can match several links and is then posted by each of them.
void CMARltoBensContabilizadoPorConta::MontaItensVinculo(const RegVinculoContabil& vinculo)
{
    // The link's first integration entry decides whether it is used and how; the entries are
    // cleared, so that a failed call or no entry leaves nothing to decide by.
    std::array<RegEntradaIntegracao, kMaximoEntradasIntegracao> entradas{};
    WORD quantidade = 0;
    WORD valorResumo = 0;
    ResumoIntegracao resumo{};
    const std::string codigo(vinculo.Codigo, strnlen(vinculo.Codigo, sizeof vinculo.Codigo));
    hrUltimo = m_servidores.IntegracaoContabil()->LeEntradas(qk::Bstr(std::string_view(codigo)), ORIGEM_PATRIMONIO, &valorResumo, &resumo,
                                        kMaximoEntradasIntegracao, &quantidade, entradas.data());
    // A positive result passes as long as an entry came back, because entradas[0] is read next.
    if (hrUltimo < 0 || quantidade == 0)
        return;
    const RegEntradaIntegracao& entrada = entradas[0];
    if (entrada.Usa != 1)
        return;

    for (const RegEntradaBem& valor : m_valores) {
        const unsigned base = BaseDe(valor);
        if (valor.Filial != m_filialAtual || valor.ContaPatrimonial != vinculo.ContaPatrimonial ||
            DmaParaMa(valor.Data) != m_dataCalculo || (valor.Atributos & 0x08) != 0 || !Admite(vinculo.Bases, base))
            continue;

        // Holds what the value's records have in common; the credit account and the amount are set
        // on each copy.
        RegLancamento modelo{};
        modelo.Flags = FlagsLancamento(vinculo.Opcoes);
        modelo.Data = valor.Data;
        modelo.Filial = valor.Filial;
        modelo.ContaDebito = vinculo.Contas1[3];
        modelo.Historico = entrada.Valor;
        std::vector<RegLancamento> contabeis;
        // Splitting needs all three conditions: form 6, no credit account on the link, and base VO
        // or AD. Parts of 600 and 400 then give two records, each with its part's credit account.
        // An asset without parts gives no record at all. In the other cases one record carries the
        // whole amount and the link's credit account.
        if (entrada.Forma == 6 && vinculo.Contas2[3] == 0 && (base == kVO || base == kAD)) {
            // The value split by the asset's parts: one record per part.
            DWORD partes = 0;
            hrUltimo = m_servidores.Bens()->QuantidadeParcelas(valor.IdBem, &partes);
            // LeIds is not given the asset, which only the count call above names, so the two
            // calls must stay in this order.
            std::vector<DWORD> ids(std::min(partes, listas::kMaximoRegistros), 0);
            if (!ids.empty())
                hrUltimo = m_servidores.Bens()->LeIds(static_cast<DWORD>(ids.size()), ids.data());
            for (const DWORD id : ids) {
                RegParcelaBem parcela{};
                hrUltimo = m_servidores.Bens()->LeParcela(id, &parcela);
                RegLancamento c = modelo;
                c.ContaCredito = parcela.Conta;
                c.Valor.int64 = parcela.Valor.int64;
                contabeis.push_back(c);
            }
        } else {
            RegLancamento c = modelo;
            c.ContaCredito = vinculo.Contas2[3];
            c.Valor.int64 = valor.Valores[0].int64;
            contabeis.push_back(c);
        }

        for (const RegLancamento& c : contabeis) {
            // The managerial counterparts come before the record; the link's own option bits
            // are never changed by them.
            if ((vinculo.Opcoes & 0x06) != 0 && c.Valor.int64 > 0 && valor.ContaGerencial != 0) {
                // Flag A is tested first and wins over flag B. With link options of 0x02, flag A
                // adds two 'G' items with flags 0x0B and 0x0F; with neither flag there is one,
                // with 0x0B; flag B alone adds none.
                if (m_flagA) {
                    MontaItemConta(vinculo, valor, c, static_cast<std::uint8_t>(vinculo.Opcoes | 0x02));
                    MontaItemConta(vinculo, valor, c, static_cast<std::uint8_t>(vinculo.Opcoes | 0x06));
                } else if (!m_flagB) {
                    MontaItemConta(vinculo, valor, c, vinculo.Opcoes);
                }
            }
            // Added whatever the amount's sign; the conditions above hold back only the managerial
            // items.
            AdicionaItem(1, 'C', valor.IdBem, c);
        }
    }
}

bool CMARltoBensContabilizadoPorConta::Imprime()
{
    const DEF_PARAMETROS_DIALOGO& parametros = m_contexto.rParametros;
    const std::string empresa(parametros.sEmpresa, strnlen(parametros.sEmpresa, sizeof parametros.sEmpresa));
    if (!AbreInterfaces(empresa, parametros.hUsuario, parametros.nSecao))
        return false;
    LiberaListas();
    CarregaFiliais();

    RegPropriedades registro{};
    // The callback answers S_OK whatever the read returned, so a failed read does not end the run,
    // while a failure in the steps that must succeed does. The record starts cleared, so both
    // flags are off if nothing is written to it.
    if (!m_servidores.Executa(kPropriedadesRltoContabilizado, sv::Abertura{empresa, parametros.hUsuario, parametros.nSecao},
                              {[&] {
                                  hrUltimo = m_servidores.Propriedades()->LePropriedades(&registro);
                                  return S_OK;
                              }}))
        return false;
    m_flagA = (registro.Atributos & kFlagA) != 0;
    m_flagB = (registro.Atributos & kFlagB) != 0;

    // The same month at both ends limits the count to the calculation month. LeValoresMes takes no
    // month, so it has to follow this call.
    FaixaMeses meses{m_dataCalculo, m_dataCalculo};
    DWORD quantidade = 0;
    hrUltimo = m_servidores.Bens()->QuantidadeMeses(&meses, &quantidade);
    // A month without values is a normal result: the run succeeds with the empty list LiberaListas
    // left.
    if (quantidade == 0)
        return true;
    m_valores.assign(std::min(quantidade, listas::kMaximoRegistros), RegEntradaBem{});
    hrUltimo = m_servidores.Bens()->LeValoresMes(static_cast<DWORD>(m_valores.size()), m_valores.data());
    std::erase_if(m_valores, [](const RegEntradaBem& v) { return BaseDe(v) == kVS; });
    std::stable_sort(m_valores.begin(), m_valores.end(), ComparaValorMes);

    DWORD vinculos = 0;
    hrUltimo = m_servidores.VinculosContabeis()->Quantidade(&vinculos);
    m_idsVinculos.assign(std::min(vinculos, listas::kMaximoRegistros), 0);
    if (!m_idsVinculos.empty())
        hrUltimo = m_servidores.VinculosContabeis()->LeIds(static_cast<DWORD>(m_idsVinculos.size()), m_idsVinculos.data());

    m_itens.clear();
    m_capacidade = kCapacidadeInicial;
    m_itens.reserve(m_capacidade);

    // The links that post the month's values must have readable integration entries.
    for (const DWORD id : m_idsVinculos) {
        RegVinculoContabil vinculo{};
        hrUltimo = m_servidores.VinculosContabeis()->LeVinculo(id, &vinculo);
        if (vinculo.TipoValor != 3 || vinculo.Indicador == 0)
            continue;
        std::array<RegEntradaIntegracao, kMaximoEntradasIntegracao> entradas{};
        WORD n = 0, valor = 0;
        ResumoIntegracao resumo{};
        const std::string codigo(vinculo.Codigo, strnlen(vinculo.Codigo, sizeof vinculo.Codigo));
        // Only a negative result ends the run; an answer without entries passes. This pass comes
        // before the building one, so a failure here leaves no half-built list.
        if ((hrUltimo = m_servidores.IntegracaoContabil()->LeEntradas(qk::Bstr(std::string_view(codigo)), ORIGEM_PATRIMONIO, &valor,
                                                 &resumo, kMaximoEntradasIntegracao, &n, entradas.data())) < 0)
            return false;
    }

    // Branches are the outer loop, so the items come out grouped by branch, then by link.
    // m_filialAtual is set first because MontaItensVinculo and MontaItemConta read it.
    for (const WORD filial : m_filiais) {
        m_filialAtual = filial;
        for (const DWORD id : m_idsVinculos) {
            RegVinculoContabil vinculo{};
            hrUltimo = m_servidores.VinculosContabeis()->LeVinculo(id, &vinculo);
            // A link with branch 0 serves every branch: with branches 1 and 3 active it is worked
            // through twice, and a link of branch 3 once.
            if (vinculo.Filial != filial && vinculo.Filial != 0)
                continue;
            if (vinculo.TipoValor == 1)
                MontaItensVinculo(vinculo);
        }
    }
    return true;
}
