#include "ZTCPGeradorS/reports/bens/MAPlanoBem.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"

#include <algorithm>
#include <cstring>

namespace planobem {

using listagem::Junta;

// The creations, the opens and the readings.
constexpr auto kAberturaPlanoBem = Junta(
    listagem::kCriaBensEPlanos,
    listaconta::kCriaRequerentes,
    listaconta::kCriaFilialEHistoricos,
    listagem::kAbreBensEPlanos,
    listaconta::kAbreRequerentes,
    listagem::kAbreCadastrosEFilial,
    listaconta::kCarregaFiliais,
    listagem::kAbreHistoricos,
    listagem::kLeituras);

constexpr PerfilListagemConta kPerfilPlanoBem{
    .fonte = "MAPlanoBem.cpp",
    .linhaConectaEspecie = 212,
    .linhaInicializaEspecie = 268,
    .linhaLeEspecie = 611,
    .selecao = 5,
    .selecaoPeloModoData = true,
    .pesquisaEmContaVazia = false,
    .contaAtualNoLayout0 = true,
    .bemSempreNoLayout0 = true,
    .registroCalculoNoLayout2 = true,
    .subtotaisEspecie = true,
    .transacoesSoNoLayout0 = false,
    .conta = listagem::OpcoesTransacoes::Conta::Patrimonial,
    .tipoContaPeriodo = listagem::kTransacaoContaPatrimonial,
    .zeraRegistroTransacao = false,
    .abertura = kAberturaPlanoBem,
};

// Counts of the chart's accounts beyond this are not allocated.
constexpr DWORD kMaximoContasPlanoBem = 10'000'000;

}   // namespace planobem

CMAPlanoBem::CMAPlanoBem() : CListagemContaBem(planobem::kPerfilPlanoBem) {}

CMAPlanoBem::~CMAPlanoBem() = default;

bool CMAPlanoBem::LeBemAntesDosFiltros(DWORD id, RegBem& bem, int /*layout*/, int& sinal)
{
    // 1 to 4. The record, its principal's key block, its age in months, its species.
    LeBemEChave(id, bem);
    LeEspecieDoBem(bem);

    // 5. The account's nature, read once for consecutive assets of one account.
    if (m_contaEmCache == 0 || m_contaEmCache != bem.ContaPatrimonial) {
        RegContaPatrimonial conta{};
        hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(bem.ContaPatrimonial, &conta);
        m_contaEmCache = bem.ContaPatrimonial;
        m_naturezaEmCache = Natureza(conta.Atributos);
        hrUltimo = m_servidores.PlanoContabil()->LeConta(conta.IdContaContabil, &m_contaContabil);
    }

    // 6. An asset without nature bits does not take its account's here.
    sinal = Natureza(bem.Atributos) == m_naturezaEmCache ? 1 : -1;
    return true;
}

void CMAPlanoBem::CarregaContas()
{
    DWORD quantidade = 0;
    hrUltimo = m_servidores.PlanoPatrimonial()->Quantidade(&quantidade);
    m_contasProprias.clear();
    if (quantidade != 0) {
        std::vector<DWORD> ids(std::min(quantidade, planobem::kMaximoContasPlanoBem));
        hrUltimo = m_servidores.PlanoPatrimonial()->LeIds(static_cast<DWORD>(ids.size()), ids.data());
        m_contasProprias.resize(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const RegContaPlano contabil = ContaContabilDe(ids[i]);
            DCP_REL_REGISTRO_CONTA& item = m_contasProprias[i];
            CopiaConta(item, contabil);
            item.PosicaoCP = ids[i];
        }
    }
    UsaContasProprias();
}
