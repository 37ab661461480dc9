/*
 * Drives a calculation file server through one COM pointer and keeps the records of its last query
 * in memory. Conecta must come first, then Abre, then the queries. Both query forms write the list
 * sizes into their own copy of the query, ask for a record count and hand it to Busca, which
 * allocates and fetches. Results pass through Verifica, which ends the process on failure, except
 * the query's own and the close in Desconecta.
 */
#include "ZTCPGeradorS/data/CustomArqCalculo.h"

#include "framework/Arredonda.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <limits>

namespace {

// A count the server gives beyond this many records is not allocated: no calculation file
// holds it, and a garbage count must not take the memory of the process.
constexpr std::uint32_t kMaximoRegistros = 4'000'000;

// The error text of a result, shown in a message box.
void MostraErro(HRESULT hr)
{
    AfxMessageBox(FormataErro(static_cast<DWORD>(hr)).c_str(), MB_OK);
}

}   // namespace

CCustomArqCalculo::~CCustomArqCalculo()
{
    // clear() destroys the records but keeps the vector's capacity, which goes with the member
    // after this body.
    m_registros.clear();
    Desconecta();
}

void CCustomArqCalculo::Verifica(HRESULT hr)
{
    m_hr = hr;
    if (FAILED(hr)) {
        MostraErro(hr);
        qk::platform::EndProcess(0);
    }
}

void CCustomArqCalculo::Conecta()
{
    // Any earlier connection is dropped here without Fecha; call Desconecta first when the file
    // must be closed.
    m_pArquivo.Release();
    Verifica(qk::com::CreateServer(CLSID_ArquivoCalculo, m_pArquivo));
}

void CCustomArqCalculo::Desconecta()
{
    if (!m_pArquivo)
        return;
    // Only shown, not fatal, so the pointer is released even after a failed close and the
    // destructor can finish.
    m_hr = m_pArquivo->Fecha(&m_situacao);
    if (FAILED(m_hr))
        MostraErro(m_hr);
    m_pArquivo.Release();
}

std::uint16_t CCustomArqCalculo::Abre(const std::string& arquivo)
{
    // The call below relies on Verifica(E_POINTER) not coming back.
    if (!m_pArquivo)
        Verifica(E_POINTER);
    Verifica(m_pArquivo->Abre(&m_situacao, qk::Bstr(std::string_view(arquivo))));
    return m_situacao;
}

std::uint16_t CCustomArqCalculo::Fecha()
{
    if (!m_pArquivo)
        Verifica(E_POINTER);
    Verifica(m_pArquivo->Fecha(&m_situacao));
    return m_situacao;
}

std::uint16_t CCustomArqCalculo::PegaSituacao()
{
    if (!m_pArquivo)
        Verifica(E_POINTER);
    Verifica(m_pArquivo->PegaSituacao(&m_situacao));
    return m_situacao;
}

void CCustomArqCalculo::Busca(std::uint32_t quantidade)
{
    m_registros.clear();
    // An impossible count is a failed fetch, not an allocation.
    if (quantidade > kMaximoRegistros)
        Verifica(E_OUTOFMEMORY);
    m_registros.assign(quantidade, RegCalculoMensal{});
    // Also called for a count of 0, so an empty answer still has its result checked.
    Verifica(m_pArquivo->LeResultado(quantidade, m_registros.data()));
}

std::uint16_t CCustomArqCalculo::Pesquisa(ConsultaCalculo consulta, std::span<const DWORD> contas,
                                          std::span<const DWORD> gerenciais, std::span<const WORD> filiais)
{
    if (!m_pArquivo)
        Verifica(E_POINTER);
    consulta.QuantidadeLista1 = static_cast<DWORD>(contas.size());
    consulta.QuantidadeLista2 = static_cast<DWORD>(gerenciais.size());
    // The field is a WORD: 70000 branches are sent as 65535, where a plain cast would give 4464.
    consulta.QuantidadeFiliais = static_cast<WORD>(std::min<std::size_t>(filiais.size(), 0xFFFF));
    DWORD quantidade = 0;
    // The query's own result is overwritten by the fetch's, which decides.
    m_hr = m_pArquivo->Pesquisa(consulta, consulta.QuantidadeLista1, consulta.QuantidadeLista2,
                                consulta.QuantidadeFiliais, contas.data(), gerenciais.data(), filiais.data(),
                                &quantidade);
    Busca(quantidade);
    // Neither the query nor the fetch is passed m_situacao, so this is the word left by the last
    // open, close or status call.
    return m_situacao;
}

std::uint16_t CCustomArqCalculo::PesquisaEx(ConsultaCalculo consulta, std::span<const DWORD> contas,
                                            std::span<const WORD> filiais)
{
    if (!m_pArquivo)
        Verifica(E_POINTER);
    // QuantidadeLista2 keeps whatever the caller put in the query, since this form sends no second
    // list.
    consulta.QuantidadeLista1 = static_cast<DWORD>(contas.size());
    consulta.QuantidadeFiliais = static_cast<WORD>(std::min<std::size_t>(filiais.size(), 0xFFFF));
    DWORD quantidade = 0;
    m_hr = m_pArquivo->PesquisaEx(consulta, consulta.QuantidadeLista1, consulta.QuantidadeFiliais, contas.data(),
                                  filiais.data(), &quantidade, 0, 110);
    Busca(quantidade);
    return m_situacao;
}
