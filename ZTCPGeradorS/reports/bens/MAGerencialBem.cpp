#include "ZTCPGeradorS/reports/bens/MAGerencialBem.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace gerencialbem {

constexpr const char* kFonteMAGerencialBem = "MAGerencialBem.cpp";

using listagem::Junta;

// The creations, the opens (the species client's is not checked here) and the readings.
constexpr auto kAberturaGerencialBem = Junta(
    listagem::kCriaBensEPlanos,
    listaconta::kCriaFilialEHistoricos,
    listaconta::kCriaRequerentes,
    listagem::kAbreBensEPlanos,
    listagem::kAbreCadastrosEFilial,
    listagem::kAbreHistoricos,
    listaconta::kAbreRequerentes,
    listaconta::kCarregaFiliais,
    listagem::kLeituras);

constexpr PerfilListagemConta kPerfilGerencialBem{
    .fonte = kFonteMAGerencialBem,
    .linhaConectaEspecie = 198,
    .linhaInicializaEspecie = 0,
    .linhaLeEspecie = 702,
    .selecao = 7,
    .selecaoPeloModoData = false,
    .pesquisaEmContaVazia = true,
    .contaAtualNoLayout0 = false,
    .bemSempreNoLayout0 = false,
    .registroCalculoNoLayout2 = false,
    .subtotaisEspecie = false,
    .transacoesSoNoLayout0 = true,
    // The listed account is a managerial one: it is compared with the transaction's managerial
    // accounts. This listing's copy of the record starts zeroed for every transaction.
    .conta = listagem::OpcoesTransacoes::Conta::Gerencial,
    .tipoContaPeriodo = listagem::kTransacaoContaGerencial,
    .zeraRegistroTransacao = true,
    .abertura = kAberturaGerencialBem,
};

// Lines of the parallel-description reports.
constexpr int kLinhaContas = 377;
constexpr int kLinhaPrimeiroTeste = 955;
constexpr int kLinhaSegundoTeste = 1012;

// The answers of the parallel-description read that say the description exists.
constexpr HRESULT kParalelaEncontrada = 0;
constexpr HRESULT kParalelaSemTexto = 16021;
constexpr char kTextoParalela[] = "Conta Paralela QK não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .";
// The report errors of the two parallel tests of a line, by layout.
constexpr std::int16_t kErroContas = 124;
constexpr std::int16_t kErrosTeste[3][2] = {{131, 132}, {132, 135}, {136, 137}};

// Counts of the chart's accounts beyond this are not allocated.
constexpr DWORD kMaximoContasGerencialBem = 10'000'000;

}   // namespace gerencialbem

CMAGerencialBem::CMAGerencialBem() : CListagemContaBem(gerencialbem::kPerfilGerencialBem) {}

CMAGerencialBem::~CMAGerencialBem() = default;

bool CMAGerencialBem::LeBemAntesDosFiltros(DWORD id, RegBem& bem, int layout, int& sinal)
{
    const DCP_REL_PARAMETROS& p = m_parametros;

    // The record and its principal's key block; the asset's age in months.
    LeBemEChave(id, bem);
    const WORD aquisicao = bem.DataAquisicao;

    // 1. Calculated values: an asset counted from a month after the calculation month is out.
    if (p.calcul && DiaParaCompetencia(&aquisicao) > p.DT_CALCULO)
        return false;

    // 2. The state bits the date modes ask for.
    const bool bit4 = (bem.Atributos & 0x4) != 0;
    const bool bit8 = (bem.Atributos & 0x8) != 0;
    if ((p.reldat == 1 && (bit4 || bit8)) || (p.reldat == 5 && !bit4) || (p.reldat == 6 && !bit8))
        return false;

    // 3. The nature of the asset's Plano Patrimonial account, read for every asset; an asset
    // without nature bits takes it, except in layout 2.
    RegContaPatrimonial conta{};
    hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(bem.ContaPatrimonial, &conta);
    const unsigned naturezaConta = Natureza(conta.Atributos);
    unsigned naturezaBem = Natureza(bem.Atributos);
    if (naturezaBem == 0 && layout != 2)
        naturezaBem = naturezaConta;
    sinal = naturezaBem == naturezaConta ? 1 : -1;

    // 4. The species.
    LeEspecieDoBem(bem);
    return true;
}

void CMAGerencialBem::GerencialLido(const RegBem& bem, int layout, int vez)
{
    const std::string codigo(bem.CodBem, strnlen(bem.CodBem, sizeof bem.CodBem));
    TestaParalela(bem.ContaGerencial, gerencialbem::kErrosTeste[layout][vez], codigo, bem.Adicao,
                  vez == 0 ? gerencialbem::kLinhaPrimeiroTeste : gerencialbem::kLinhaSegundoTeste);
}

void CMAGerencialBem::TestaParalela(DWORD idConta, std::int16_t erro, std::string_view codigo, unsigned adicao,
                                    int linha)
{
    m_descricaoParalela = {};
    const HRESULT hr = m_servidores.PlanoGerencial()->LeContaParalela(idConta, &m_descricaoParalela);
    hrUltimo = hr;
    if (hr != gerencialbem::kParalelaEncontrada && hr != gerencialbem::kParalelaSemTexto) {
        nErroRelatorio = erro;
        const std::string texto(codigo);
        std::snprintf(m_sErro, sizeof m_sErro, gerencialbem::kTextoParalela, texto.c_str(), adicao);
        impressao.GravaErro(erro, hr, m_sErro, linha, gerencialbem::kFonteMAGerencialBem);
    }
    Memorias().SetDescricaoParalelaGerencial(&m_descricaoParalela);
}

void CMAGerencialBem::CarregaContas()
{
    // 1. The entries of the analytic account list.
    DWORD quantidade = 0;
    hrUltimo = m_servidores.PlanoGerencial()->QuantidadeLista(qk::Bstr(std::string_view("X")), 0, &quantidade);
    std::vector<ItemListaPlano> entradas(std::min(quantidade, gerencialbem::kMaximoContasGerencialBem));
    if (!entradas.empty())
        hrUltimo = m_servidores.PlanoGerencial()->LeLista(static_cast<DWORD>(entradas.size()), entradas.data());

    // 2, 3. Each account with its parallel description tested; the analytic ones listed. No
    // asset is at hand: the message names none.
    m_contasProprias.clear();
    for (const ItemListaPlano& entrada : entradas) {
        RegContaPlano conta{};
        hrUltimo = m_servidores.PlanoGerencial()->LeConta(entrada.IdConta & 0xFFFFFF, &conta);
        TestaParalela(entrada.IdConta, gerencialbem::kErroContas, "", 0, gerencialbem::kLinhaContas);
        if (conta.Tipo != 'A')
            continue;
        DCP_REL_REGISTRO_CONTA& item = m_contasProprias.emplace_back();
        CopiaConta(item, conta);
        item.PosicaoCP = conta.Id & 0xFFFFFF;
    }
    UsaContasProprias();
}
