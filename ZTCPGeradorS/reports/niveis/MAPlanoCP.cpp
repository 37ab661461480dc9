#include "ZTCPGeradorS/reports/niveis/MAPlanoCP.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/ContasComposicao.h"
#include "ZTCPGeradorS/reports/ListasRegistro.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

using servidores::Servidor;
namespace sv = servidores;

// The chart 'C', the asset chart and the accounting links, each creation's and open's result
// in hrUltimo; a creation that fails ends the report.
constexpr sv::Passo kAberturaPlanoCP[] = {
    sv::Cria(Servidor::PlanoContabil).Guarda(),       sv::Cria(Servidor::PlanoPatrimonial).Guarda(),
    sv::Cria(Servidor::VinculosContabeis).Guarda(),   sv::Abre(Servidor::VinculosContabeis).Guarda(),
    sv::AbreLeitura(Servidor::VinculosContabeis).Guarda(), sv::Abre(Servidor::PlanoContabil).Guarda(),
    sv::Prepara(Servidor::PlanoContabil).Guarda(),    sv::Abre(Servidor::PlanoPatrimonial).Guarda(),
    sv::AbreLeitura(Servidor::PlanoPatrimonial).Guarda(),
};
// Before the output ends: the asset chart's reading, then both charts go.
constexpr sv::Passo kFimPlanoCP[] = {
    sv::FechaLeitura(Servidor::PlanoPatrimonial).Guarda(),
    sv::Libera(Servidor::PlanoPatrimonial),
    sv::Libera(Servidor::PlanoContabil),
};
// After it: the links.
constexpr sv::Passo kLiberacaoPlanoCP[] = {sv::Libera(Servidor::VinculosContabeis)};

}   // namespace

const char* TextoBasesPlanoCP(std::uint8_t bases)
{
    if (bases & 0x01)
        return "** ";
    // Each base that is on replaces the text: the last one in this order decides.
    static constexpr std::pair<std::uint8_t, const char*> kBases[] = {
        {0x02, "VO "}, {0x04, "LT "}, {0x08, "DE "}, {0x10, "CE "}, {0x20, "VS "},
    };
    const char* texto = "";
    for (const auto& [bit, nome] : kBases)
        if (bases & bit)
            texto = nome;
    return texto;
}

const char* TextoTipoValorPlanoCP(std::uint8_t tipo)
{
    static constexpr const char* kTipos[] = {
        "Valor Original ", "Valor Original 96 ", "Valor do Mês ", "Baixas ", "Vendas ", "Entrada por Transferência ",
        "Saída por Transferência ",
    };
    return tipo >= 1 && tipo <= std::size(kTipos) ? kTipos[tipo - 1] : "";
}

CMAPlanoCP::CMAPlanoCP() = default;

CMAPlanoCP::~CMAPlanoCP() = default;

void CMAPlanoCP::ImprimeConta(CImpressao& impressao, IPlanoQK& plano, IPlanoPatrimonial& patrimonial,
                              IVinculosContabeis& vinculos, DWORD idConta)
{
    CMemorias& memorias = *m_contexto.pMemorias;
    // Every record is cleared before it is read: a read that fails shows empty fields, never
    // those of the account before.
    RegContaPatrimonial conta{};
    hrUltimo = patrimonial.LeConta(idConta, &conta);
    memorias.SetAtributosConta(&conta);
    RegContaPlano contabil{};
    RegContaParalela paralela{};
    hrUltimo = plano.LeConta(conta.IdContaContabil, &contabil);
    hrUltimo = plano.LeContaParalela(conta.IdContaContabil, &paralela);
    memorias.SetConta(&contabil);
    memorias.SetContaParalela(&paralela);
    impressao.ImprimeFaixa(1, true, false, false, 0);

    DWORD quantidade = 0;
    hrUltimo = vinculos.QuantidadeDaConta(idConta, &quantidade);
    if (quantidade == 0)
        return;
    std::vector<DWORD> ids(std::min(quantidade, listas::kMaximoRegistros), 0);
    hrUltimo = vinculos.LeIds(static_cast<DWORD>(ids.size()), ids.data());
    // Each code is read again for every occurrence: the chart may change between two links.
    const auto codigo = [&plano](DWORD id) {
        RegContaPlano lida{};
        hrUltimo = plano.LeConta(id, &lida);
        return std::string(lida.Codigo, strnlen(lida.Codigo, sizeof lida.Codigo));
    };
    for (const DWORD id : ids) {
        // A failure while one link is handled costs that link's line only.
        try {
            RegVinculoContabil vinculo{};
            hrUltimo = vinculos.LeVinculo(id, &vinculo);
            const std::array<std::string, 15> linha = LinhaPlanoCP(vinculo, codigo);
            std::array<const char*, 15> textos{};
            for (std::size_t i = 0; i < linha.size(); ++i)
                textos[i] = linha[i].c_str();
            memorias.SetMovimentoTextos(&vinculo);
            memorias.SetTextos(textos);
            impressao.ImprimeFaixa(2, true, false, false, 0);
        } catch (const std::exception&) {
        }
    }
}

bool CMAPlanoCP::Imprime()
{
    if (!m_contexto.pMemorias)
        return false;
    m_contexto.nFaixasTitulo = 2;
    CImpressao impressao;
    impressao.SetContexto(m_contexto);
    if (!impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }

    CConjuntoServidores servidores;
    if (!servidores.Executa(kAberturaPlanoCP, servidores::AberturaDe(m_contexto.rParametros)))
        return false;
    IPlanoQK* const plano = servidores.PlanoContabil();
    IPlanoPatrimonial* const patrimonial = servidores.PlanoPatrimonial();
    IVinculosContabeis* const vinculos = servidores.VinculosContabeis();

    // The request's accounts in the client's order; none (or a count without its array):
    // every account of the chart, in the server's order.
    std::vector<DWORD> contas;
    if (m_nPosicoesConta != 0 && m_pPosicoesConta) {
        contas.reserve(m_nPosicoesConta);
        for (std::uint32_t i = 0; i < m_nPosicoesConta; ++i)
            contas.push_back(m_pPosicoesConta[i].nPosicao);
    } else {
        DWORD quantidade = 0;
        hrUltimo = patrimonial->Quantidade(&quantidade);
        contas.assign(std::min(quantidade, listas::kMaximoRegistros), 0);
        if (!contas.empty()) {
            hrUltimo = patrimonial->LeIds(static_cast<DWORD>(contas.size()), contas.data());
            if (hrUltimo < 0)
                contas.clear();
        }
    }

    for (const DWORD id : contas)
        ImprimeConta(impressao, *plano, *patrimonial, *vinculos, id);

    servidores.Executa(kFimPlanoCP);
    impressao.Finaliza();
    servidores.Executa(kLiberacaoPlanoCP);
    return true;
}
