#include "ZTCPAuditoria/Auditoria.h"

#include "platform/com/CreateServer.h"
#include "platform/com/TaskMemory.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>

namespace {

constexpr std::size_t kPosicaoNomeIndice = 146;
constexpr std::size_t kPosicaoForcaIndice = 1014;
// The last day the conversion index is looked up for: 31/12/1995.
constexpr WORD kUltimoDiaIndice = 54057;

// Asset codes compared as _stricmp does: A to Z without regard to case, byte by byte.
int ComparaCodigo(const char* a, const char* b, std::size_t largura)
{
    for (std::size_t i = 0; i < largura; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

struct LiberaMemoriaTarefa {
    void operator()(void* p) const { CoTaskMemFree(p); }
};

}   // namespace

CAuditoria::CAuditoria(std::string empresa, WORD usuario, LONG secao)
    : empresa_(std::move(empresa)), usuario_(usuario), secao_(secao)
{
}

// The servers in the suite's order of release: the asset server closed, the calculated
// values and transactions servers, the properties server closed, the currency index and the
// Plano Patrimonial servers; then the maps, transactions first.
CAuditoria::~CAuditoria()
{
    if (iBens_) {
        iBens_->Fecha();
        iBens_ = nullptr;
    }
    iValores_ = nullptr;
    iTransacoes_ = nullptr;
    if (iPropriedades_) {
        iPropriedades_->Fecha();
        iPropriedades_ = nullptr;
    }
    iIndices_ = nullptr;
    iConta_ = nullptr;
    transacoes_.LiberaTodos();
    bens_.LiberaTodos();
}

bool CAuditoria::CriaInterfaces()
{
    if (!CriaInterfacePropriedades() || !CriaInterfaceBens())
        return false;
    if (FAILED(qk::com::CreateServer(CLSID_IndicesMoeda, iIndices_)))
        return false;
    return CriaInterfaceTransacoes() && CriaInterfaceValores() && CriaInterfaceConta();
}

bool CAuditoria::CriaInterfacePropriedades()
{
    if (FAILED(qk::com::CreateServer(CLSID_ServidorPropriedades, iPropriedades_)))
        return false;
    qk::Bstr empresa(empresa_);
    return SUCCEEDED(iPropriedades_->Abre(empresa, usuario_, secao_));
}

bool CAuditoria::CriaInterfaceBens()
{
    if (FAILED(qk::com::CreateServer(CLSID_Bens, iBens_)))
        return false;
    qk::Bstr empresa(empresa_);
    return SUCCEEDED(iBens_->Abre(empresa, usuario_, secao_));
}

bool CAuditoria::CriaInterfaceTransacoes()
{
    if (FAILED(qk::com::CreateServer(CLSID_Transacoes, iTransacoes_)))
        return false;
    qk::Bstr empresa(empresa_);
    return SUCCEEDED(iTransacoes_->Abre(empresa, usuario_, secao_));
}

bool CAuditoria::CriaInterfaceValores()
{
    if (FAILED(qk::com::CreateServer(CLSID_ValoresCalculados, iValores_)))
        return false;
    qk::Bstr empresa(empresa_);
    return SUCCEEDED(iValores_->Abre(empresa, usuario_, secao_, 1));
}

bool CAuditoria::CriaInterfaceConta()
{
    iConta_ = nullptr;
    if (FAILED(qk::com::CreateServer(CLSID_PlanoPatrimonial, iConta_)))
        return false;
    qk::Bstr empresa(empresa_);
    return SUCCEEDED(iConta_->Abre(empresa, usuario_, secao_));
}

bool CAuditoria::SelecionaIndice()
{
    if (!iPropriedades_)
        return false;
    if (FAILED(iPropriedades_->LePropriedades(reinterpret_cast<RegPropriedades*>(propriedades_.data()))))
        return false;
    const char* nome = reinterpret_cast<const char*>(propriedades_.data()) + kPosicaoNomeIndice;
    qk::Bstr indice(std::string(nome, strnlen(nome, propriedades_.size() - kPosicaoNomeIndice)));
    if (!iIndices_)
        return false;
    DWORD encontrado = 0;
    if (FAILED(iIndices_->ExisteIndice(indice, &encontrado)) || encontrado == 0)
        return false;
    return SUCCEEDED(iIndices_->SelecionaIndice(indice));
}

CY CAuditoria::BuscaIndiceConversao(WORD dia)
{
    CY resultado{};
    resultado.int64 = kIndicePadrao;
    WORD forca = 0;
    std::memcpy(&forca, propriedades_.data() + kPosicaoForcaIndice, sizeof forca);
    if (forca != 0 || dia > kUltimoDiaIndice)
        return resultado;
    // Without the server every call fails: the lookup ends with the default, no message.
    if (!iIndices_)
        return resultado;
    DWORD primeiro = 0;
    iIndices_->PrimeiroDia(reinterpret_cast<WORD*>(&primeiro));
    const LONG posicao = static_cast<LONG>(dia) - static_cast<LONG>(primeiro & 0xFFFF) + 1;
    if (posicao <= 0)
        return resultado;
    DWORD encontrado = 0;
    if (FAILED(iIndices_->Posiciona(posicao, &encontrado)))
        return resultado;
    CY valor = resultado;
    if (static_cast<LONG>(encontrado) > 0)
        iIndices_->LeValor(&valor);
    // An index of 0 or below has no use as a divisor: it counts as no value.
    if (static_cast<LONG>(encontrado) <= 0 || valor.int64 <= 0) {
        MessageBox(nullptr, "O índice da data de aquisição para conversão dos valores não foi encontrado.",
                   "ZTCPAuditoria", MB_OK | MB_ICONERROR);
        return resultado;
    }
    return valor;
}

bool CAuditoria::ForaDaTolerancia(CY a, CY b, CY tolerancia)
{
    const __int128 diferenca = static_cast<__int128>(a.int64) - b.int64;
    return diferenca > tolerancia.int64 || -diferenca > tolerancia.int64;
}

void CAuditoria::CarregaBens()
{
    bens_.LiberaTodos();
    quantidadeBens_ = 0;
    if (!iBens_ || FAILED(iBens_->QuantidadeLista(&quantidadeBens_)))
        return;
    std::vector<RegBemCompleto> registros;
    try {
        registros.resize(quantidadeBens_);
    } catch (const std::bad_alloc&) {
        return;
    } catch (const std::length_error&) {
        return;
    }
    if (FAILED(iBens_->LeLista(quantidadeBens_, registros.data())))
        return;
    // The records in code order, stable, so that the record filed for an id is always the same
    // one: the positions are sorted, not the records (over a thousand bytes each), and the map
    // copies them in that order.
    std::vector<std::uint32_t> ordem;
    try {
        ordem.resize(registros.size());
    } catch (const std::bad_alloc&) {
        return;
    }
    std::iota(ordem.begin(), ordem.end(), 0u);
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::uint32_t a, std::uint32_t b) {
        return ComparaCodigo(registros[a].CodBem, registros[b].CodBem, sizeof registros[a].CodBem) < 0;
    });
    bens_.Carrega(static_cast<DWORD>(registros.size()), registros.data(), ordem);
}

void CAuditoria::CarregaTransacoes()
{
    transacoes_.LiberaTodos();
    if (!iTransacoes_ || FAILED(iTransacoes_->PreparaResumos()))
        return;
    DWORD quantidade = 0;
    RegTransacaoCompleto* lidos = nullptr;
    if (FAILED(iTransacoes_->LeResumos(&quantidade, &lidos)))
        return;
    std::unique_ptr<RegTransacaoCompleto, LiberaMemoriaTarefa> bloco(lidos);
    if (quantidade == 0 || !lidos)
        return;
    // The order of filing: asset record id descending, then date, then sequence. The keys are
    // sorted with their positions, not the records (280 bytes each).
    struct Chave {
        DWORD idBem;
        DWORD sequencia;
        WORD data;
        std::uint32_t posicao;
    };
    std::vector<Chave> chaves;
    std::vector<std::uint32_t> ordem;
    try {
        chaves.resize(quantidade);
        ordem.resize(quantidade);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (std::uint32_t i = 0; i < quantidade; ++i)
        chaves[i] = Chave{lidos[i].IdBem, lidos[i].Sequencia, lidos[i].Data, i};
    // Equal keys keep their order in the block, so that every run files the same way.
    std::sort(chaves.begin(), chaves.end(), [](const Chave& a, const Chave& b) {
        if (a.idBem != b.idBem)
            return a.idBem > b.idBem;
        if (a.data != b.data)
            return a.data < b.data;
        if (a.sequencia != b.sequencia)
            return a.sequencia < b.sequencia;
        return a.posicao < b.posicao;
    });
    for (std::uint32_t i = 0; i < quantidade; ++i)
        ordem[i] = chaves[i].posicao;
    transacoes_.Carrega(quantidade, lidos, ordem);
}
