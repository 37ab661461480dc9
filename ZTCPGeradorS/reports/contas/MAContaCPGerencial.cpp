/*
 * Prints the bindings between asset-chart accounts and managerial accounts as a three-level
 * listing: the account, its first managerial accounts, and the second ones under each of those.
 * Imprime opens the servers, starts the output, reads every binding into memory and sorts it, then
 * passes the list to ImprimeVinculos, which finds the groups by comparing each binding with the
 * ids printed last. The sort must therefore come before the printing. Failed server calls leave
 * their result in hrUltimo and end the run before Finaliza.
 */
#include "ZTCPGeradorS/reports/contas/MAContaCPGerencial.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/ContasComposicao.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

using servidores::Servidor;
namespace sv = servidores;

// Every result is kept in hrUltimo; any failure ends the run.
constexpr sv::Passo kAberturaMAContaCPGerencial[] = {
    sv::Cria(Servidor::PlanoPatrimonial).Guarda(),        sv::Cria(Servidor::PlanoContabil).Guarda(),
    sv::Cria(Servidor::PlanoGerencial).Guarda(),          sv::Cria(Servidor::VinculosGerenciais).Guarda(),
    sv::Abre(Servidor::PlanoContabil).Guarda().Para(),    sv::Prepara(Servidor::PlanoContabil).Guarda().Para(),
    sv::Abre(Servidor::PlanoGerencial).Guarda().Para(),   sv::Abre(Servidor::PlanoPatrimonial).Guarda().Para(),
    sv::Abre(Servidor::VinculosGerenciais).Guarda().Para(),
};
// Names the same four servers as the opening table; one added there needs its release here too.
constexpr sv::Passo kLiberacaoMAContaCPGerencial[] = {
    sv::Libera(Servidor::PlanoPatrimonial),
    sv::Libera(Servidor::PlanoGerencial),
    sv::Libera(Servidor::PlanoContabil),
    sv::Libera(Servidor::VinculosGerenciais),
};

}   // namespace

CMAContaCPGerencial::CMAContaCPGerencial() = default;

CMAContaCPGerencial::~CMAContaCPGerencial()
{
    // Imprime returns without releasing the servers, whether it succeeds or fails, so they stay
    // held until this point.
    FechaServidores();
}

// Orders by asset account, then first, then second managerial account: (5,2,9) comes before
// (5,3,1) because the first managerial account decides.
bool CMAContaCPGerencial::ComparaVinculos(const RegVinculoGerencial& a, const RegVinculoGerencial& b)
{
    // The record is packed: its fields are copied before they are compared.
    const auto chave = [](const RegVinculoGerencial& v) {
        const std::uint32_t patrimonial = v.ContaPatrimonial;
        const std::uint32_t gerencial1 = v.ContaGerencial1;
        const std::uint32_t gerencial2 = v.ContaGerencial2;
        return std::tuple(patrimonial, gerencial1, gerencial2);
    };
    return chave(a) < chave(b);
}

bool CMAContaCPGerencial::AbreServidores(const std::string& empresa, WORD usuario, LONG secao)
{
    // An empty company is refused before any server is created, and hrUltimo is left as it was.
    if (empresa.empty())
        return false;
    return m_servidores.Executa(kAberturaMAContaCPGerencial, sv::Abertura{empresa, usuario, secao});
}

void CMAContaCPGerencial::FechaServidores()
{
    m_servidores.Executa(kLiberacaoMAContaCPGerencial);
}

// Expects open servers, sorted bindings and a non-null pMemorias. With all accounts selected,
// (5,2,0), (5,2,9), (5,3,9) print bands 1 and 2, then 3, then 2 and 3. A failed read returns
// false, with the earlier bands already printed.
bool CMAContaCPGerencial::ImprimeVinculos(const std::vector<RegVinculoGerencial>& vinculos)
{
    CMemorias& memorias = *m_contexto.pMemorias;
    // The ids whose bands were printed last; 0 before the first. A level's change resets the
    // levels below it, so a band prints again under a new parent.
    std::uint32_t patrimonialAtual = 0;
    std::uint32_t gerencial1Atual = 0;
    std::uint32_t gerencial2Atual = 0;
    for (const RegVinculoGerencial& v : vinculos) {
        // Filtering comes before the remembered ids are touched, so an account whose bindings are
        // all left out gets no heading.
        if (!listas::Escolhido(m_listaPatrimonial, v.ContaPatrimonial) ||
            !listas::Escolhido(m_listaGerencial1, v.ContaGerencial1) ||
            !listas::Escolhido(m_listaGerencial2, v.ContaGerencial2))
            continue;
        if (v.ContaPatrimonial != patrimonialAtual) {
            // The asset account's record only supplies the id of the accounting-chart account,
            // which is the one printed.
            RegContaPatrimonial patrimonial{};
            if ((hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(v.ContaPatrimonial, &patrimonial)) < 0)
                return false;
            RegContaPlano conta{};
            if ((hrUltimo = m_servidores.PlanoContabil()->LeConta(patrimonial.IdContaContabil, &conta)) < 0)
                return false;
            memorias.SetConta(&conta);
            m_impressao.ImprimeFaixa(1, true, false, false, 0);
            patrimonialAtual = v.ContaPatrimonial;
            gerencial1Atual = 0;
            gerencial2Atual = 0;
        }
        // An id of 0 equals the reset value, so it is neither read nor printed: (5,0,9) gives
        // bands 1 and 3 only.
        if (v.ContaGerencial1 != gerencial1Atual) {
            RegContaPlano conta{};
            if ((hrUltimo = m_servidores.PlanoGerencial()->LeConta(v.ContaGerencial1, &conta)) < 0)
                return false;
            memorias.SetContaGerencial(&conta);
            m_impressao.ImprimeFaixa(2, true, false, false, 0);
            gerencial1Atual = v.ContaGerencial1;
            gerencial2Atual = 0;
        }
        // The remembered second account stays 0 within a group of the first: every kept
        // binding with a second account prints it, two equal bindings twice.
        if (v.ContaGerencial2 != gerencial2Atual) {
            RegContaPlano conta{};
            if ((hrUltimo = m_servidores.PlanoGerencial()->LeConta(v.ContaGerencial2, &conta)) < 0)
                return false;
            // Bands 2 and 3 share this setter, so each must print before the next account is set.
            memorias.SetContaGerencial(&conta);
            m_impressao.ImprimeFaixa(3, true, false, false, 0);
        }
    }
    return true;
}

bool CMAContaCPGerencial::Imprime()
{
    if (!m_contexto.pMemorias)
        return false;
    const DEF_PARAMETROS_DIALOGO& parametros = m_contexto.rParametros;
    const std::string empresa(parametros.sEmpresa, strnlen(parametros.sEmpresa, sizeof parametros.sEmpresa));
    if (!AbreServidores(empresa, parametros.hUsuario, parametros.nSecao))
        return false;

    m_contexto.nFaixasTitulo = 2;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true)) {
        // This failure is reported through nErroRelatorio, not hrUltimo.
        nErroRelatorio = 1;
        return false;
    }

    if ((hrUltimo = m_servidores.VinculosGerenciais()->AbreItens()) < 0)
        return false;
    // Once the item set is open it is closed on every way out; a failure's own result stays
    // the one the request sees.
    bool itensAbertos = true;
    const auto fechaItens = [&] {
        if (itensAbertos)
            m_servidores.VinculosGerenciais()->FechaItens();
        itensAbertos = false;
    };
    std::vector<RegVinculoGerencial> vinculos;
    {
        DWORD quantidade = 0;
        if ((hrUltimo = m_servidores.VinculosGerenciais()->Quantidade(&quantidade)) < 0) {
            fechaItens();
            return false;
        }
        // Ids beyond the cap are dropped without an error. A count of 0 skips LeIds, and the
        // report is still finished, without bands.
        std::vector<DWORD> ids(std::min(quantidade, listas::kMaximoRegistros), 0);
        if (!ids.empty() && (hrUltimo = m_servidores.VinculosGerenciais()->LeIds(static_cast<DWORD>(ids.size()), ids.data())) < 0) {
            fechaItens();
            return false;
        }
        vinculos.reserve(ids.size());
        for (DWORD id : ids) {
            RegVinculoGerencial vinculo{};
            if ((hrUltimo = m_servidores.VinculosGerenciais()->LeVinculo(id, &vinculo)) < 0) {
                fechaItens();
                return false;
            }
            vinculos.push_back(vinculo);
        }
    }
    // Without this order, asset accounts 5, 7, 5 would print the heading of 5 twice.
    std::stable_sort(vinculos.begin(), vinculos.end(), ComparaVinculos);

    if (!ImprimeVinculos(vinculos)) {
        fechaItens();
        return false;
    }
    // Cleared first because the close below is made directly, to keep its result: a failed close
    // also fails the run.
    itensAbertos = false;
    if ((hrUltimo = m_servidores.VinculosGerenciais()->FechaItens()) < 0)
        return false;
    m_impressao.Finaliza();
    return true;
}
