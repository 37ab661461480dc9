/*
 * Serves a made-up file chunk by chunk and can take served chunks back. Each read first records
 * the position and the existence flag it found; giving reads back restores the record of the
 * earliest one undone and drops it with the later ones. Configuring again replaces the file and
 * clears those records, so calls count from 1 once more.
 */
#include "tests/platform/comserver/TrechosRoteiro.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace qk::test {

namespace {
constexpr std::size_t kTrecho = 1019;
}

std::string CTrechosRoteiro::Conteudo(std::size_t bytes)
{
    std::string texto(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i)
        texto[i] = i % 97 == 96 ? '\0' : static_cast<char>('a' + i % 23);
    return texto;
}

HRESULT CTrechosRoteiro::GravarArquivo(strBuffer rBuffer)
{
    unsigned long bytes = 0;
    unsigned chamada = 0;
    unsigned hr = 0;
    rBuffer.sBuffer1[sizeof rBuffer.sBuffer1 - 1] = '\0';
    if (std::sscanf(rBuffer.sBuffer1, "%lu %u %x", &bytes, &chamada, &hr) != 3)
        return E_INVALIDARG;
    texto_ = Conteudo(bytes);
    existe_ = true;
    lido_ = 0;
    antes_.clear();
    chamadaFalha_ = chamada;
    falha_ = static_cast<HRESULT>(hr);
    return S_OK;
}

HRESULT CTrechosRoteiro::LerArquivo(strBuffer* rBuffer)
{
    std::memset(rBuffer, 0, sizeof *rBuffer);
    std::snprintf(rBuffer->sBuffer1, sizeof rBuffer->sBuffer1, "%zu", antes_.size());
    return S_OK;
}

HRESULT CTrechosRoteiro::CopiaArquivoImpresso(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                                              std::int32_t* lFimDeArquivo, std::int32_t)
{
    // Recorded before the failure check, so the failing call counts too; once given back, its
    // repeat has the same number and fails again.
    antes_.emplace_back(lido_, existe_);
    if (antes_.size() == chamadaFalha_)
        return falha_;
    *retorno = 0;
    *ret_erro = 0;
    *lFimDeArquivo = 0;
    std::memset(rBuffer, 0, sizeof *rBuffer);
    if (!existe_) {
        *retorno = 2;
        *ret_erro = 2;
        return S_OK;
    }
    // A file of 2038 bytes is read as 1019, 1019 and 0: an exact multiple needs an empty read to
    // signal the end.
    const std::size_t n = std::min(kTrecho, texto_.size() - lido_);
    std::memcpy(rBuffer, texto_.data() + lido_, n);
    lido_ += n;
    if (n < kTrecho) {
        *lFimDeArquivo = 1;
        existe_ = false;
    }
    return S_OK;
}

bool CTrechosRoteiro::TrechoInteiroAFrente(Saida saida)
{
    return saida == Saida::Impresso && existe_ && texto_.size() - lido_ >= kTrecho;
}

void CTrechosRoteiro::DevolveTrechos(Saida saida, std::uint32_t chamadas)
{
    if (saida != Saida::Impresso || chamadas == 0)
        return;
    const std::size_t ficam = antes_.size() - std::min<std::size_t>(chamadas, antes_.size());
    // With 5 calls recorded and 2 given back, ficam is 3 and antes_[3] holds what the fourth call
    // found.
    if (ficam < antes_.size())
        std::tie(lido_, existe_) = antes_[ficam];
    antes_.resize(ficam);
}

}   // namespace qk::test
