/*
 * Answers which depreciation rates hold for an asset at a given month, from a table read once and
 * sorted by owner id. Records of assets and of accounts share that table, so a scan looks for one
 * owner and stops at the first larger id. Inicializa fills the table, SetBem picks the asset, and
 * PegaTaxa or ListaTaxas then query it, reading the asset's account afresh through LeConta. An
 * empty table makes both queries return at once.
 */
#include "ZTCPGeradorS/data/TrataTxEspecial.h"

#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <string_view>

namespace {

// A record of the special rates server applies only with this flag.
constexpr DWORD kTaxaEmVigor = 0x400;
// The asset carries special rates of its own.
constexpr DWORD kBemComTaxas = 0x800000;
// The Plano Patrimonial account carries special rates for its assets.
constexpr DWORD kContaComTaxas = 0x2;

TaxaEspecialDatada Entrada(const RegTaxaEspecial& taxa)
{
    TaxaEspecialDatada entrada{};
    entrada.Mes = taxa.Mes;
    entrada.Taxa1 = taxa.Taxa1;
    entrada.Taxa2 = taxa.Taxa2;
    entrada.Taxa3 = taxa.Taxa3;
    entrada.Taxa4 = taxa.Taxa4;
    return entrada;
}

// Appends with the list's growth rule: 20 more entries whenever it is full.
void Acrescenta(ListaTaxasEspeciais& lista, const TaxaEspecialDatada& entrada)
{
    auto& entradas = lista.entradas;
    if (entradas.size() == entradas.capacity())
        entradas.reserve(entradas.capacity() + CTrataTxEspecial::kEntradasIniciais);
    entradas.push_back(entrada);
}

}   // namespace

CTrataTxEspecial::~CTrataTxEspecial()
{
    Libera();
}

void CTrataTxEspecial::Libera()
{
    m_pServidorTaxas.Release();
    m_pPlano.Release();
    m_taxas.clear();
    m_taxas.shrink_to_fit();
    m_quantidade = 0;
}

bool CTrataTxEspecial::Inicializa(const std::string& empresa, WORD usuario, LONG secao)
{
    const qk::Bstr nome{std::string_view(empresa)};
    m_pPlano.Release();
    if (FAILED(qk::com::CreateServer(CLSID_PlanoPatrimonial, m_pPlano))) {
        Libera();
        return false;
    }
    // Only S_OK passes here, so another success code such as S_FALSE also counts as failure.
    if (m_pPlano->Abre(nome, usuario, secao) != S_OK || m_pPlano->AbreLeitura() != S_OK) {
        Libera();
        return false;
    }

    m_pServidorTaxas.Release();
    if (FAILED(qk::com::CreateServer(CLSID_TaxasEspeciais, m_pServidorTaxas)))
        return false;
    if (m_pServidorTaxas->Abre(nome, usuario) != S_OK || m_pServidorTaxas->Inicia() != S_OK) {
        Libera();
        return false;
    }

    DWORD quantidade = 0;
    if (m_pServidorTaxas->QuantidadeTaxas(&quantidade) != S_OK || quantidade == 0) {
        Libera();
        return true;
    }
    // Room for one zeroed record after the last: the scans look one record ahead.
    m_taxas.assign(std::size_t{quantidade} + 1, RegTaxaEspecial{});
    if (m_pServidorTaxas->LeTaxas(quantidade, m_taxas.data()) != S_OK) {
        Libera();
        return false;
    }
    m_quantidade = quantidade;
    // The zeroed last record stays out of the sort; its owner 0 would otherwise move to the front.
    std::stable_sort(m_taxas.begin(), m_taxas.begin() + quantidade,
                     [](const RegTaxaEspecial& a, const RegTaxaEspecial& b) { return ComparaTaxa(a, b) < 0; });
    return true;
}

void CTrataTxEspecial::SetBem(const RegBem& bem)
{
    m_bem = bem;
}

void CTrataTxEspecial::LeConta()
{
    // Zeroing on failure keeps the previous asset's account from supplying defaults or flags to
    // this one.
    if (!m_pPlano || m_pPlano->LeConta(m_bem.ContaPatrimonial, &m_conta) != S_OK)
        m_conta = RegContaPatrimonial{};
}

void CTrataTxEspecial::PegaTaxa(WORD mes, float* taxa1, float* taxa2, float* taxa3, float* taxa4)
{
    if (m_taxas.empty())
        return;
    LeConta();

    const DWORD bem = m_bem.IdBem;
    WORD melhorMes = 0;
    // Records of one owner are not sorted by month, so the whole run is searched. With mes 24 and
    // months 30, 26, 20 in force, 30 is taken first, 26 replaces it and 20 is too early.
    for (DWORD i = 0; i < m_quantidade; ++i) {
        const RegTaxaEspecial& taxa = m_taxas[i];
        if (taxa.IdDono > bem)
            break;
        if (taxa.IdDono != bem)
            continue;
        if ((taxa.Atributos & kTaxaEmVigor) && taxa.Mes >= mes && (melhorMes == 0 || taxa.Mes < melhorMes)) {
            if (taxa1)
                *taxa1 = taxa.Taxa1;
            if (taxa2)
                *taxa2 = taxa.Taxa2;
            if (taxa3)
                *taxa3 = taxa.Taxa3;
            if (taxa4)
                *taxa4 = taxa.Taxa4;
            melhorMes = taxa.Mes;
            // The owner's run ends here. For the last record, i + 1 reads the zeroed one, which
            // keeps the index in range.
            if (m_taxas[i + 1].IdDono != bem)
                break;
        }
    }
    if (melhorMes != 0)
        return;
    // The caller must set the outputs beforehand: a nonzero value survives, and only an exact 0
    // takes the account's default.
    if (taxa1 && *taxa1 == 0)
        *taxa1 = m_conta.Taxa1;
    if (taxa2 && *taxa2 == 0)
        *taxa2 = m_conta.Taxa2;
    if (taxa3 && *taxa3 == 0)
        *taxa3 = m_conta.Taxa3;
}

void CTrataTxEspecial::ListaTaxas(WORD mes, ListaTaxasEspeciais& lista)
{
    if (m_taxas.empty())
        return;
    LeConta();

    // From here on the old content is gone, so an asset with neither flag gets an empty list.
    lista.entradas.clear();
    lista.entradas.shrink_to_fit();
    const bool doBem = (m_bem.Atributos & kBemComTaxas) != 0;
    const bool daConta = (m_conta.Atributos & kContaComTaxas) != 0;
    if (!doBem && !daConta)
        return;
    lista.entradas.reserve(kEntradasIniciais);

    // The asset's pass must run first, because the account's pass checks months against what is
    // already listed. With mes 8, asset months 5 and 9 and account months 5 and 7, the asset gives
    // 5, the account's 5 is dropped and its 7 added: 5, 7.
    const auto passa = [&](DWORD dono, bool daContaSomente) {
        for (DWORD i = 0; i < m_quantidade; ++i) {
            const RegTaxaEspecial& taxa = m_taxas[i];
            if (taxa.IdDono > dono)
                break;
            if (taxa.IdDono != dono || !(taxa.Atributos & kTaxaEmVigor) || taxa.Mes > mes)
                continue;
            // The asset's own rates win over its account's of the same month.
            if (daContaSomente && std::any_of(lista.entradas.begin(), lista.entradas.end(),
                                              [&](const TaxaEspecialDatada& e) { return e.Mes == taxa.Mes; }))
                continue;
            Acrescenta(lista, Entrada(taxa));
        }
    };
    if (doBem)
        passa(m_bem.IdBem, false);
    if (daConta)
        passa(m_bem.ContaPatrimonial, true);

    std::stable_sort(lista.entradas.begin(), lista.entradas.end(),
                     [](const TaxaEspecialDatada& a, const TaxaEspecialDatada& b) { return ComparaDataTaxa(a, b) < 0; });
}

int CTrataTxEspecial::ComparaTaxa(const RegTaxaEspecial& a, const RegTaxaEspecial& b)
{
    const DWORD x = a.IdDono;
    const DWORD y = b.IdDono;
    // Comparing avoids a wrong sign from subtraction: 3000000000 minus 1 does not fit a positive
    // int.
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CTrataTxEspecial::ComparaDataTaxa(const TaxaEspecialDatada& a, const TaxaEspecialDatada& b)
{
    const WORD x = a.Mes;
    const WORD y = b.Mes;
    return x < y ? -1 : (x > y ? 1 : 0);
}
