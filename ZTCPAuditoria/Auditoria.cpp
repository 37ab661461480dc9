#include "ZTCPAuditoria/Auditoria.h"

#include "platform/com/CreateServer.h"
#include "platform/com/TaskMemory.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

constexpr std::size_t kPosicaoNomeIndice = 146;
constexpr std::size_t kPosicaoForcaIndice = 1014;
// The last day the conversion index is looked up for: 31/12/1995.
constexpr WORD kUltimoDiaIndice = 54057;

struct LiberaMemoriaTarefa {
    void operator()(const void* p) const { CoTaskMemFree(const_cast<void*>(p)); }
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
    try {
        // Zeroed: records the server does not write are inactive and filed nowhere.
        listaBens_.assign(quantidadeBens_, RegBemCompleto{});
        chavesBens_.resize(quantidadeBens_);
        ordem_.resize(quantidadeBens_);
    } catch (const std::bad_alloc&) {
        return;
    } catch (const std::length_error&) {
        return;
    }
    if (FAILED(iBens_->LeLista(quantidadeBens_, listaBens_.data())))
        return;
    // The records in code order, stable, so that the record filed for an id is always the same
    // one. The codes are sorted as keys beside their positions, not in the records (over a
    // thousand bytes each), and the map copies the records in that order. Codes compare as
    // _stricmp does: byte by byte as unsigned, A to Z without regard to case, up to the NUL; so
    // a key is the code up to its NUL with A to Z in lower case, then zeros, and memcmp orders
    // the keys as the codes.
    for (std::uint32_t i = 0; i < quantidadeBens_; ++i) {
        ChaveBem& chave = chavesBens_[i];
        chave.codigo.fill(0);
        const char* codigo = listaBens_[i].CodBem;
        for (std::size_t k = 0; k < chave.codigo.size() && codigo[k] != 0; ++k) {
            const char c = codigo[k];
            chave.codigo[k] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        chave.posicao = i;
    }
    std::stable_sort(chavesBens_.begin(), chavesBens_.end(), [](const ChaveBem& a, const ChaveBem& b) {
        return std::memcmp(a.codigo.data(), b.codigo.data(), a.codigo.size()) < 0;
    });
    for (std::uint32_t i = 0; i < quantidadeBens_; ++i)
        ordem_[i] = chavesBens_[i].posicao;
    bens_.Carrega(quantidadeBens_, listaBens_.data(), ordem_);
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
    // The block the server gave is kept by the map as it is: no copy of its records.
    std::shared_ptr<const RegTransacaoCompleto> bloco(lidos, LiberaMemoriaTarefa{});
    if (quantidade == 0 || !lidos)
        return;
    try {
        chavesTransacoes_.resize(quantidade);
        ordem_.resize(quantidade);
    } catch (const std::bad_alloc&) {
        return;
    } catch (const std::length_error&) {
        return;
    }
    // The order of filing: asset record id descending, then date, then sequence. The keys are
    // sorted with their positions, not the records (280 bytes each); equal keys keep their
    // order in the block, so that every run files the same way.
    for (std::uint32_t i = 0; i < quantidade; ++i)
        chavesTransacoes_[i] = ChaveTransacao{lidos[i].IdBem, lidos[i].Sequencia, lidos[i].Data, i};
    std::sort(chavesTransacoes_.begin(), chavesTransacoes_.end(), [](const ChaveTransacao& a, const ChaveTransacao& b) {
        if (a.idBem != b.idBem)
            return a.idBem > b.idBem;
        if (a.data != b.data)
            return a.data < b.data;
        if (a.sequencia != b.sequencia)
            return a.sequencia < b.sequencia;
        return a.posicao < b.posicao;
    });
    for (std::uint32_t i = 0; i < quantidade; ++i)
        ordem_[i] = chavesTransacoes_[i].posicao;
    transacoes_.Carrega(std::move(bloco), quantidade, ordem_);
}
