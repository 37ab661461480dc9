/*
 * Lists PIS/COFINS credits in two passes over records fetched from a COM server. Inicia opens the
 * server and builds the branch filter, and Processa needs both, plus the print objects kept there.
 * Processa asks for the two record counts, reads each kind whole into a buffer and filters it.
 * Each record left goes through ImprimeRegistro, which loads the shared report variables, looks up
 * the two accounts and prints one band. The first failed read or print ends the run, and bands
 * already printed are not undone.
 */
#include "ZTCPGeradorS/reports/niveis/CPSpedPisCofins.h"

#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"
#include "platform/win/MemoriaGrande.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr HRESULT kServidorIndisponivel = static_cast<HRESULT>(0x800706BA);

// Report variables of the accumulator range (10001 + i is index i).
double* Acumulador(CMemorias& memorias, int codigo)
{
    // The block is allocated on first use. The code is used as a plain offset, so 10039 lands on
    // index 38, and a code must be 10001 or above and lie within the allocated block.
    if (!memorias.Acumulador10001())
        memorias.AlocaAcumuladores();
    return memorias.Acumulador10001() + (codigo - 10001);
}

// Reads an account of a chart, again while the server is unavailable: at most
// TENTATIVAS_CONTA calls, a pause after each such answer.
HRESULT LeContaComTentativas(IPlanoQK& plano, DWORD id, RegContaPlano* conta)
{
    HRESULT hr = S_OK;
    // Any other answer, success or failure, ends the loop at once. A server that stays unavailable
    // costs 400 pauses of 500 ms, about 200 seconds of blocking, before its last result is
    // returned.
    for (int tentativa = 0; tentativa < CCPSpedPisCofins::TENTATIVAS_CONTA; ++tentativa) {
        hr = plano.LeConta(id, conta);
        if (hr != kServidorIndisponivel)
            break;
        Sleep(CCPSpedPisCofins::PAUSA_CONTA_MS);
    }
    return hr;
}

}   // namespace

CCPSpedPisCofins::~CCPSpedPisCofins()
{
    if (m_pSped) {
        WORD resultado = 0;
        m_pSped->Fecha(&resultado);
        m_pSped.Release();
    }
}

bool CCPSpedPisCofins::Inicia(WORD* erro, WORD diaCalculo, CInterfaces* interfaces, CImpressao* impressao,
                              DEF_CONTEXTO_RELATORIO* contexto)
{
    m_pErro = erro;
    m_DiaCalculo = diaCalculo;
    m_pInterfaces = interfaces;
    m_pImpressao = impressao;
    m_pContexto = contexto;
    // A second Inicia on the same object closes the server held from the first one before creating
    // another.
    if (m_pSped) {
        WORD resultado = 0;
        m_pSped->Fecha(&resultado);
        m_pSped.Release();
    }
    if (FAILED(qk::com::CreateServer(CLSID_SpedPisCofins, m_pSped))) {
        *erro = ERRO_CRIACAO;
        return false;
    }
    const auto& p = contexto->rParametros;
    // The company text may fill its field without a terminator, so its length is bounded by the
    // field size.
    const std::string empresa(p.sEmpresa, qk::FixedTextLength(p.sEmpresa, sizeof p.sEmpresa));
    const qk::Bstr bEmpresa(empresa);
    if (FAILED(m_pSped->Abre(bEmpresa, p.hUsuario, 0))) {
        *erro = ERRO_ABERTURA;
        return false;
    }
    // The array starts zeroed and each allowed branch stores its own number in its slot: branch 12
    // puts 12 in slot 12. Zero means not allowed, so branch 0 can never pass.
    m_pFiltroFiliais = std::make_unique<WORD[]>(FILIAIS);
    if (interfaces)
        for (WORD filial : interfaces->FiliaisPermitidas())
            if (filial < FILIAIS)
                m_pFiltroFiliais[filial] = filial;
    m_pSped->Prepara(erro, bEmpresa, p.hUsuario, 0);
    return true;
}

bool CCPSpedPisCofins::FilialPermitida(WORD filial) const
{
    return m_pFiltroFiliais && filial < FILIAIS && m_pFiltroFiliais[filial] != 0;
}

bool CCPSpedPisCofins::LeContaContabil(DWORD id, RegContaPlano* conta)
{
    if (!m_pInterfaces)
        return false;
    if (!m_pInterfaces->PlanoContabil() && !m_pInterfaces->ConectaPlanoContabil())
        return false;
    // Only S_OK counts as read here; another success code such as S_FALSE is also reported as an
    // error.
    if (LeContaComTentativas(*m_pInterfaces->PlanoContabil(), id, conta) == S_OK)
        return true;
    if (m_pErro)
        *m_pErro = ERRO_LEITURA_CONTA;
    return false;
}

void CCPSpedPisCofins::LeContaGerencial(DWORD id, RegContaPlano* conta)
{
    // Unlike the accounting chart, this one is not connected on demand. When nothing is read, the
    // caller's cleared record stands and the band still prints.
    if (id != 0 && m_pInterfaces && m_pInterfaces->PlanoGerencial())
        LeContaComTentativas(*m_pInterfaces->PlanoGerencial(), id, conta);   // the result is not used
}

// Fills the credit blocks and the report variables from one record of either kind.
template <class Registro>
void CCPSpedPisCofins::PreencheVariaveis(const Registro& r, RegBem& bem)
{
    CMemorias& memorias = *m_pContexto->pMemorias;
    m_BlocoPis.Campo10 = r.Campo0;
    m_BlocoCofins.Campo10 = r.Campo0;
    *Acumulador(memorias, 10039) = r.Var10039;
    *Acumulador(memorias, 10011) = r.Var10011;
    *Acumulador(memorias, 10040) = r.Var10040;
    *Acumulador(memorias, 10041) = r.Var10041;
    *Acumulador(memorias, 10042) = r.Var10042;
    // Var10046 and Mes are used for the second kind only; the compile-time test drops this branch
    // for the first kind, which leaves variable 10046 and the acquisition date as they were.
    if constexpr (std::is_same_v<Registro, RegCreditoPisCofins358>) {
        *Acumulador(memorias, 10046) = r.Var10046;
        const WORD mes = r.Mes;
        bem.DataAquisicao = DiaDoMesEmDma(1, &mes);
    }
    // Rates are rounded to 4 places as double. The blocks take them narrowed to float, while
    // variables 10025 and 10026 keep the double.
    const double taxaPis = Arredonda(r.TaxaPis, 4);
    const double taxaCofins = Arredonda(r.TaxaCofins, 4);
    m_BlocoPis.Codigo = r.CodigoPis;
    m_BlocoPis.Valor16 = r.Pis16;
    m_BlocoPis.Taxa = static_cast<float>(taxaPis);
    m_BlocoPis.Valor48 = r.Pis48;
    *Acumulador(memorias, 10025) = taxaPis;
    m_BlocoCofins.Codigo = r.CodigoCofins;
    m_BlocoCofins.Valor16 = r.Cofins16;
    m_BlocoCofins.Taxa = static_cast<float>(taxaCofins);
    m_BlocoCofins.Valor48 = r.Cofins48;
    *Acumulador(memorias, 10026) = taxaCofins;
}

template <class Registro>
bool CCPSpedPisCofins::ImprimeRegistro(const Registro& r, RegBem& bem, std::int32_t faixa)
{
    CMemorias& memorias = *m_pContexto->pMemorias;
    PreencheVariaveis(r, bem);
    memorias.SetPisCofins(&m_BlocoPis);
    memorias.SetPisCofins2(&m_BlocoCofins);

    // One member serves both account lookups, so it is cleared before each; an account id of 0
    // then gives blank fields, not those of the previous record.
    m_Conta = {};
    if (r.ContaContabil != 0 && !LeContaContabil(r.ContaContabil, &m_Conta)) {
        *m_pErro = ERRO_CONTA;
        return false;
    }
    memorias.SetConta(&m_Conta);

    m_Conta = {};
    LeContaGerencial(r.ContaGerencial, &m_Conta);
    memorias.SetContaGerencial(&m_Conta);

    qk::CopyFixedText(bem.Descricao,
                      std::string(r.Descricao, qk::FixedTextLength(r.Descricao, sizeof r.Descricao)).c_str());
    memorias.SetBem(&bem);
    return m_pImpressao->ImprimeFaixa(faixa, true, false, false, 0);
}

bool CCPSpedPisCofins::Processa(WORD* erro, std::int32_t faixa1, std::int32_t faixa2)
{
    m_pErro = erro;
    m_BlocoPis = {};
    m_BlocoCofins = {};
    // One asset record is reused by both passes. The first pass never sets its acquisition date,
    // so that stays zero until the second pass fills it.
    RegBem bem{};
    if (!m_pSped || !m_pContexto || !m_pContexto->pMemorias || !m_pImpressao) {
        *erro = ERRO_QUANTIDADES;
        return false;
    }
    // An all-zero filter lets the count call go ahead, but FilialPermitida then rejects every
    // record.
    if (!m_pFiltroFiliais)
        m_pFiltroFiliais = std::make_unique<WORD[]>(FILIAIS);

    DWORD quantidade1 = 0;
    DWORD quantidade2 = 0;
    if (FAILED(m_pSped->Quantidades(static_cast<DWORD>(FILIAIS), m_pFiltroFiliais.get(), &quantidade1, &quantidade2,
                                    m_DiaCalculo))) {
        *erro = ERRO_QUANTIDADES;
        return false;
    }
    // Depends on the server's counts, before the local filters run, so it is set even if no record
    // ends up printed.
    if (quantidade1 != 0 || quantidade2 != 0)
        m_pImpressao->SetGravaPaginas(true);

    if (quantidade1 != 0) {
        // Some 80 MB at a million assets: a block the last request freed (MemoriaGrande.h).
        qk::platform::VetorGrande<RegCreditoPisCofins346> creditos(quantidade1);
        if (FAILED(m_pSped->LeCreditos1(quantidade1, creditos.data()))) {
            *erro = ERRO_CREDITOS1;
            return false;
        }
        for (const RegCreditoPisCofins346& r : creditos) {
            // The account selections are consulted only when a data layer was given; the branch
            // test applies regardless.
            if (!FilialPermitida(r.Filial) ||
                (m_pInterfaces && (!m_pInterfaces->EstaNaSelecaoA(r.ContaContabil) ||
                                   !m_pInterfaces->EstaNaSelecaoB(r.ContaGerencial))))
                continue;
            if (!ImprimeRegistro(r, bem, faixa1))
                return false;
        }
    }
    if (quantidade2 != 0) {
        qk::platform::VetorGrande<RegCreditoPisCofins358> creditos(quantidade2);
        if (FAILED(m_pSped->LeCreditos2(quantidade2, creditos.data()))) {
            *erro = ERRO_CREDITOS2;
            return false;
        }
        for (const RegCreditoPisCofins358& r : creditos) {
            if (!FilialPermitida(r.Filial))
                continue;
            if (!ImprimeRegistro(r, bem, faixa2))
                return false;
        }
    }
    return true;
}
