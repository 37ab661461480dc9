#include "ZTCPGeradorS/reports/ContasComposicao.h"

#include "ZTCPGeradorS/print/ErrosGerador.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"
#include "idl/suite/IAcessoFiliais.h"

#include <algorithm>
#include <cstring>

namespace contas {

namespace {

constexpr std::size_t kMaximoFiliais = 500;
// Counts of the chart servers beyond these are not allocated.
constexpr DWORD kMaximoContas = 1'000'000;

// A text of `origem` (up to its NUL, within its field) into `destino`, cut so that its
// terminator fits.
template <class D, std::size_t N, class O, std::size_t M>
void CopiaCampo(D (&destino)[N], const O (&origem)[M])
{
    static_assert(sizeof(D) == 1 && sizeof(O) == 1);
    const auto* texto = reinterpret_cast<const char*>(origem);
    std::memcpy(destino, texto, strnlen(texto, std::min(M, N - 1)));
}

}   // namespace

BlocoAberturaPlano BlocoPlano(const std::string& empresa, WORD usuario, LONG secao, char plano)
{
    BlocoAberturaPlano bloco{};
    std::memcpy(bloco.Empresa, empresa.data(), std::min<std::size_t>(empresa.size(), sizeof bloco.Empresa));
    bloco.Campo24 = usuario;
    bloco.Campo26 = static_cast<DWORD>(secao);
    bloco.Plano = plano;
    return bloco;
}

std::vector<WORD> FiliaisPermitidas(const std::string& empresa, WORD usuario, LONG secao)
{
    qk::com::ComPtr<IAcessoFiliais> acesso;
    if (FAILED(qk::com::CreateServer(CLSID_AcessoFiliais, acesso))) {
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1);
    }
    BlocoAberturaFiliais bloco{};
    std::memcpy(bloco.Empresa, empresa.data(), std::min<std::size_t>(empresa.size(), 24));
    bloco.Usuario = usuario;
    bloco.Secao = secao;
    acesso->Abre(bloco);
    DEF_FILIAIS_ATIVAS flags{};
    acesso->LeFiliaisAtivas(usuario, &flags);
    std::vector<WORD> filiais;
    for (std::size_t filial = 0; filial < kMaximoFiliais; ++filial)
        if (flags.FiliaisAtivas[filial] != 0)
            filiais.push_back(static_cast<WORD>(filial));
    return filiais;
}

std::vector<DCP_REL_REGISTRO_CONTA> ContasPatrimoniais(IPlanoPatrimonial& patrimonial, IPlanoQK& contabil)
{
    DWORD quantidade = 0;
    patrimonial.Quantidade(&quantidade);
    std::vector<DWORD> ids(std::min(quantidade, kMaximoContas));
    if (!ids.empty())
        patrimonial.LeIds(static_cast<DWORD>(ids.size()), ids.data());
    std::vector<DCP_REL_REGISTRO_CONTA> lista;
    for (DWORD id : ids) {
        RegContaPatrimonial conta{};
        patrimonial.LeConta(id, &conta);
        RegContaPlano contabilConta{};
        contabil.LeConta(conta.IdContaContabil, &contabilConta);
        DCP_REL_REGISTRO_CONTA& entrada = lista.emplace_back();
        CopiaCampo(entrada.Codigo, contabilConta.Codigo);
        CopiaCampo(entrada.Classificacao, contabilConta.Classificacao);
        CopiaCampo(entrada.Nome, contabilConta.Descricao);
        entrada.PosicaoCP = id;
    }
    return lista;
}

std::vector<DCP_REL_REGISTRO_CONTA> ContasGerenciais(IPlanoQK& gerencial, bool codigoProprio)
{
    DWORD quantidade = 0;
    gerencial.QuantidadeLista(qk::Bstr("X"), 0, &quantidade);
    std::vector<ItemListaPlano> itens(std::min(quantidade, kMaximoContas));
    if (!itens.empty())
        gerencial.LeLista(static_cast<DWORD>(itens.size()), itens.data());
    std::vector<DCP_REL_REGISTRO_CONTA> lista;
    for (const ItemListaPlano& item : itens) {
        RegContaPlano conta{};
        gerencial.LeConta(item.IdConta & 0xFFFFFF, &conta);
        if (conta.Tipo != 'A')
            continue;
        DCP_REL_REGISTRO_CONTA& entrada = lista.emplace_back();
        CopiaCampo(entrada.Codigo, conta.Codigo);
        if (codigoProprio)
            CopiaCampo(entrada.CodigoProprio, conta.Codigo);
        CopiaCampo(entrada.Classificacao, conta.Classificacao);
        CopiaCampo(entrada.Nome, conta.Descricao);
        entrada.PosicaoCP = conta.Id;
    }
    return lista;
}

RegContaPlano ImagemConta(const DCP_REL_REGISTRO_CONTA& entrada)
{
    RegContaPlano imagem{};
    CopiaCampo(imagem.Codigo, entrada.Codigo);
    CopiaCampo(imagem.Classificacao, entrada.Classificacao);
    CopiaCampo(imagem.Descricao, entrada.Nome);
    return imagem;
}

RegContaPlano ImagemRotulo(const char* rotulo)
{
    RegContaPlano imagem{};
    std::strncpy(imagem.Descricao, rotulo, sizeof imagem.Descricao - 1);
    return imagem;
}

const DCP_REL_REGISTRO_CONTA* Busca(const std::vector<DCP_REL_REGISTRO_CONTA>& lista, DWORD id)
{
    const auto achada =
        std::find_if(lista.begin(), lista.end(), [id](const DCP_REL_REGISTRO_CONTA& e) { return e.PosicaoCP == id; });
    return achada == lista.end() ? nullptr : &*achada;
}

std::vector<DWORD> Ids(const std::vector<DCP_REL_REGISTRO_CONTA>& lista)
{
    std::vector<DWORD> ids;
    ids.reserve(lista.size());
    for (const DCP_REL_REGISTRO_CONTA& entrada : lista)
        ids.push_back(entrada.PosicaoCP);
    return ids;
}

std::int64_t SomaSemOito(const ValoresComposicao& v)
{
    std::int64_t soma = 0;
    for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
        if (k != 8)
            soma += v.Valor[k].int64;
    return soma;
}

void Acumula(ValoresComposicao& total, const ValoresComposicao& parcela)
{
    for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
        if (k != 8)
            total.Valor[k].int64 += parcela.Valor[k].int64;
    total.Valor[8].int64 = total.Valor[7].int64 - total.Valor[13].int64;
}

std::int64_t Soma66(const ResultadoSoma& r)
{
    static_assert(offsetof(ResultadoSoma, Reservado528) == 66 * sizeof(CY));
    const auto* valores = reinterpret_cast<const BYTE*>(&r);
    std::int64_t soma = 0;
    for (std::size_t k = 0; k < 66; ++k) {
        CY valor;
        std::memcpy(&valor, valores + k * sizeof(CY), sizeof valor);
        soma += valor.int64;
    }
    return soma;
}

}   // namespace contas
