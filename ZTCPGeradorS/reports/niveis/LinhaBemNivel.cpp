// The asset line of the chart-level listing: the line variables of one asset
// (CMAPPlanoBemNivel::MontaLinhaBem), the record of its calculation month and its values.
#include "ZTCPGeradorS/reports/niveis/MAPPlanoBemNivel.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/LayoutADR.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/niveis/ComumPlanoBemNivel.h"
#include "ZTCPGeradorS/reports/niveis/NiveisPlano.h"
#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"
#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "framework/TextoRelatorio.h"
#include "platform/com/CreateServer.h"
#include "platform/com/TaskMemory.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace {

using planobem::kBitTaxasProprias;
using planobem::kBitTransferido;
using planobem::kFonteMAPPlanoBemNivel;
using planobem::kTextoContaPatrimonial;
using planobem::MoedaMAPPlanoBemNivel;
using planobem::Natureza;

constexpr const char* kTextoContaQK = "Conta QK não encontrado ! ->CodBem: %s Adicao: %u .";
constexpr const char* kTextoGerencial = "Gerencial não encontrado ! ->CodBem: %s Adicao: %u .";
constexpr const char* kTextoParalelaMAPPlanoBemNivel =
    "Conta Paralela QK não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .";

std::string SemBrancosFinaisMAPPlanoBemNivel(std::string texto)
{
    texto.erase(texto.find_last_not_of(' ') + 1);
    return texto;
}

using planobem::RegTextos494;
using planobem::TextoTipoBem;
using planobem::TextoTipoValor;
using planobem::TextoVinculo;

// The sources of values 1 to 13 (Part of the values): offsets in the calculated values
// (calcul 1) and in the asset record (any other calcul); 0 = the value is 0.
struct FonteValor {
    std::size_t calculado;
    std::size_t bem;
};
constexpr FonteValor kFontesValores[13] = {
    {10, 794}, {18, 802}, {50, 810}, {58, 818}, {66, 826}, {114, 0}, {82, 834},
    {122, 842}, {130, 850}, {90, 0}, {98, 0}, {106, 0}, {138, 0},
};

// The variable that shows value i of the line (the 576-byte values record); 0 for the
// asset's own values, which show in the asset record.
std::int32_t VariavelDaLinhaMAPPlanoBemNivel(std::size_t i)
{
    constexpr std::int32_t kCreditosLinha[7] = {2124, 2125, 2122, 2123, 2126, 2127, 2121};
    if (i < 5)
        return static_cast<std::int32_t>(1070 + i);
    if (i == 5)
        return 1087;
    if (i < 15)
        return static_cast<std::int32_t>(1069 + i);
    if (i >= 42 && i < 49)
        return kCreditosLinha[i - 42];
    return 0;
}

// The credit values of the monthly record, in the order of line fields 43 to 49.
constexpr std::size_t kCreditos[7] = {8, 16, 54, 36, 62, 44, 0};

// Fields of the monthly record cleared for an asset credited through its depreciation with
// its own or its account's special rates.
struct CampoMes {
    std::size_t posicao;
    std::size_t largura;
};
constexpr CampoMes kCamposLimpos[] = {{32, 2}, {34, 2}, {36, 8}, {44, 8}, {52, 2}, {54, 8},
                                      {62, 8}, {70, 2}, {72, 8}, {80, 8}, {88, 2}};

constexpr WORD kSemPisCofins = 0xFFFF;
constexpr WORD kCreditoPelaDepreciacao = 0;


// One piece of the line variables: a line that ends before its step took the piece empties it
// when the guard goes, so nothing of an earlier asset shows there.
class PecaPendente {
public:
    explicit PecaPendente(std::function<void()> limpa) : limpa_(std::move(limpa)) {}
    PecaPendente(const PecaPendente&) = delete;
    PecaPendente& operator=(const PecaPendente&) = delete;
    ~PecaPendente()
    {
        if (limpa_)
            limpa_();
    }

    // The step that sets the piece has begun: the line leaves it as the step does.
    void Toma() { limpa_ = nullptr; }

private:
    std::function<void()> limpa_;
};

}   // namespace

// The pieces of the line variables MontaLinhaBem sets, each guarded until its step takes it.
// A line that ends early shows the asset's own record with empty places, accounts, species and
// texts, and empties every piece no step took. Declared in the reverse of the steps: the guards
// go from the first step's piece to the asset's own records.
struct CMAPPlanoBemNivel::PecasDaLinha {
    PecasDaLinha(CMemorias& m, const RegBem& bem, const RegistroZEZUCompleto& fornecedor,
                 const RegContaPatrimonial& conta)
        : registros([&m, &bem, &fornecedor] {
              const ItemPlantaLocal vazio{};
              const RegContaPlano contaVazia{};
              const RegRequerente requerenteVazio{};
              const RegEspecie especieVazia{};
              const RegTextos494 textosVazios{};
              m.SetTexto(&AreaTrabalho::W1, "");
              m.SetBem(&bem);
              m.SetPlanta(&vazio);
              m.SetLocal(&vazio);
              m.SetRequerente(&requerenteVazio);
              m.SetConta(&contaVazia);
              m.SetContaGerencial(&contaVazia);
              m.SetEspecie(&especieVazia);
              m.SetRegistro494(&textosVazios);
              m.SetFornecedor(&fornecedor);
          }),
          historico([&m] {
              m.SetTexto(&AreaTrabalho::W14, "");
              m.SetTexto(&AreaTrabalho::W12, "");
          }),
          registroMes([&m] {
              const unsigned char mes[CMemorias::TAM_REGISTRO144]{};
              m.SetRegistro144(mes);
          }),
          gerencialOrigem([&m] { m.SetGerencialOrigem(&ContaVazia()); }),
          gerencialDestino([&m] {
              const RegContaParalela paralelaVazia{};
              m.SetGerencialDestino(&ContaVazia());
              m.SetDescricaoParalelaGerencial(&paralelaVazia);
          }),
          contaOrigem([&m] { m.SetContaOrigem(&ContaVazia()); }),
          contaDestino([&m] { m.SetContaDestino(&ContaVazia()); }),
          atributos([&m, &conta] {
              m.SetAtributosConta(&conta);
              m.Trabalho.W19 = 0;
              m.Trabalho.W20 = 0;
          })
    {
    }

    // The line reached its end: every piece stays as the steps set it.
    void Conclui()
    {
        for (PecaPendente* peca : {&registros, &historico, &registroMes, &gerencialOrigem, &gerencialDestino,
                                   &contaOrigem, &contaDestino, &atributos})
            peca->Toma();
    }

    static const RegContaPlano& ContaVazia()
    {
        static const RegContaPlano vazia{};
        return vazia;
    }

    PecaPendente registros;          // taken only by a line that reaches its end
    PecaPendente historico;          // the history texts (W14, W12)
    PecaPendente registroMes;        // the record of the calculation month
    PecaPendente gerencialOrigem;
    PecaPendente gerencialDestino;   // with the managerial parallel description
    PecaPendente contaOrigem;
    PecaPendente contaDestino;
    PecaPendente atributos;          // the account's attributes and rates (W19, W20)
};

namespace {

// The texts of variables 500 to 505 (the asset's kinds, nature and species-prefixed texts).
void MontaTextosDaLinha(CInterfaces& d, const RegBem& bem, std::int32_t naturezaConta, RegTextos494& textos)
{
    RegEspecie especie{};
    if (bem.Especie != 0) {
        d.Especie().LeEspecie(bem.Especie, &especie);
        d.Especie().VerificaErro(kFonteMAPPlanoBemNivel, __LINE__);
    }
    qk::PutFixedText(textos.TipoValor, TextoTipoValor(bem.Tipo >> 8));
    qk::PutFixedText(textos.TipoBem, TextoTipoBem(bem.Tipo & 0xFF), 15);
    qk::PutFixedText(textos.Vinculo, TextoVinculo(bem.Vinculo & 0xFF), 15);
    const std::int32_t naturezaBem = Natureza(bem.Atributos) != 0 ? Natureza(bem.Atributos) : naturezaConta;
    textos.Natureza[0] = naturezaBem == 2 ? 'D' : 'C';
    const std::string descricao = qk::FixedString(bem.Descricao);
    const std::string codigo = qk::FixedString(bem.CodBem);
    if (bem.Especie != 0) {
        qk::PutFixedText(textos.Descricao, SemBrancosFinaisMAPPlanoBemNivel(qk::FixedString(especie.Descricao)) + " " + descricao, 349);
        qk::PutFixedText(textos.Codigo, SemBrancosFinaisMAPPlanoBemNivel(qk::FixedString(especie.Codigo)) + "-" + codigo, 83);
    } else {
        qk::PutFixedText(textos.Descricao, descricao, 349);
        qk::PutFixedText(textos.Codigo, codigo, 83);
    }
}

}   // namespace

// ---- The asset line -------------------------------------------------------------------------

static_assert(sizeof(Registro144) == CMemorias::TAM_REGISTRO144);

bool CMAPPlanoBemNivel::LeRegistroCalculoMes(const RegBem& bem)
{
    unsigned char registro[CMemorias::TAM_REGISTRO144]{};
    IValoresCalculados* calculos = m_interfaces.Calculos();
    hrUltimo = calculos ? calculos->LeMes(bem.IdBem, m_parametros.DT_CALCULO, reinterpret_cast<Registro144*>(registro)) : E_POINTER;
    const bool achou = !(FAILED(hrUltimo) || hrUltimo == S_FALSE);
    // An asset without its record shows none, never the previous asset's.
    if (!achou)
        std::memset(registro, 0, sizeof registro);
    Memorias().SetRegistro144(registro);
    return achou;
}

void CMAPPlanoBemNivel::LeParalelaGerencial(DWORD id, const RegBem& bem)
{
    IPlanoQK* planoGerencial = m_interfaces.PlanoGerencial();
    hrUltimo = planoGerencial ? planoGerencial->LeContaParalela(id, &m_paralelaGerencial) : E_POINTER;
    // Anything but 0 and 16021 is no record.
    if (hrUltimo != S_OK && hrUltimo != 16021)
        Reporta(366, kTextoParalelaMAPPlanoBemNivel, __LINE__, &bem);
    Memorias().SetDescricaoParalelaGerencial(&m_paralelaGerencial);
}

bool CMAPPlanoBemNivel::LeContasDaLinha(const RegBem& bem, const RegContaPatrimonial& conta, ContasDaLinha& contas,
                                        PecasDaLinha& pecas)
{
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    IPlanoQK* contabil = d.PlanoContabil();
    IPlanoQK* planoGerencial = d.PlanoGerencial();

    // The accounting account of the Plano Patrimonial account.
    pecas.contaDestino.Toma();
    hrUltimo = contabil ? contabil->LeConta(conta.IdContaContabil, &contas.contabil) : E_POINTER;
    if (FAILED(hrUltimo))
        Reporta(341, kTextoContaQK, __LINE__);
    memorias.SetContaDestino(&contas.contabil);

    // The inclusion accounts, only when the layout shows them.
    if (d.Grupos().lGrupo1040 && bem.ContaPatrimonialInclusao > 0) {
        RegContaPatrimonial inclusao{};
        RegContaPlano contaInclusao{};
        hrUltimo = d.PlanoPatrimonial()->LeConta(bem.ContaPatrimonialInclusao, &inclusao);
        if (FAILED(hrUltimo)) {
            Reporta(342, kTextoContaPatrimonial, __LINE__);
            return false;
        }
        hrUltimo = contabil ? contabil->LeConta(inclusao.IdContaContabil, &contaInclusao) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(343, kTextoContaQK, __LINE__);
        pecas.contaOrigem.Toma();
        memorias.SetContaOrigem(&contaInclusao);
    }

    // The managerial account.
    if (bem.ContaGerencial > 0) {
        hrUltimo = planoGerencial ? planoGerencial->LeConta(bem.ContaGerencial, &contas.gerencial) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(344, kTextoGerencial, __LINE__);
        pecas.gerencialDestino.Toma();
        memorias.SetGerencialDestino(&contas.gerencial);
        LeParalelaGerencial(bem.ContaGerencial, bem);
    }

    // The managerial inclusion account.
    if (bem.ContaGerencialInclusao > 0) {
        RegContaPlano gerencialInclusao{};
        hrUltimo = planoGerencial ? planoGerencial->LeConta(bem.ContaGerencialInclusao, &gerencialInclusao) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(345, "Gerencial Inclusão não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
        pecas.gerencialOrigem.Toma();
        memorias.SetGerencialOrigem(&gerencialInclusao);
    }
    return true;
}

bool CMAPPlanoBemNivel::LeHistoricoDaLinha(RegBem& bem)
{
    CMemorias& memorias = Memorias();
    memorias.SetTexto(&AreaTrabalho::W14, "");
    memorias.SetTexto(&AreaTrabalho::W12, "");
    if (bem.Historico == 0) {
        std::memset(bem.Complemento, 0, sizeof bem.Complemento);
        return true;
    }
    RegHistorico historico{};
    IHistoricos* historicos = m_interfaces.Historicos();
    hrUltimo = historicos ? historicos->LeHistorico(bem.Historico, &historico) : E_POINTER;
    if (FAILED(hrUltimo))
        return false;
    const std::string linhas = qk::FixedString(bem.Complemento, 186);
    char expandido[256]{};
    ExpandeTextoRelatorio(qk::FixedString(historico.Texto).c_str(), linhas.c_str(), expandido, "", "", "", "");
    // The expansion is stored without its last character.
    std::string texto = qk::FixedString(expandido);
    if (!texto.empty())
        texto.pop_back();
    memorias.SetTexto(&AreaTrabalho::W14, texto.c_str());
    qk::PutFixedText(bem.Complemento, texto);
    char codigo[sizeof historico.TextoCurto + 1]{};
    std::memcpy(codigo, historico.TextoCurto, sizeof historico.TextoCurto);
    std::memcpy(memorias.Trabalho.W12, codigo, sizeof memorias.Trabalho.W12);
    return true;
}

bool CMAPPlanoBemNivel::MontaLinhaBem(RegBem bem)
{
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    const GruposDeCampos& grupos = d.Grupos();

    RegistroZEZUCompleto fornecedor{};
    RegContaPatrimonial contaPatrimonial{};
    ContasDaLinha contas;
    ItemPlantaLocal planta{};
    ItemPlantaLocal local{};
    RegTextos494 textos{};

    // A line that ends early still shows this asset's own record, and nothing of an earlier
    // asset in the pieces no step took.
    PecasDaLinha pecas(memorias, bem, fornecedor, contaPatrimonial);

    // Business party.
    if (grupos.lFornecedor) {
        std::memcpy(reinterpret_cast<unsigned char*>(&fornecedor) + 96, &bem.Fornecedor, sizeof bem.Fornecedor);
        hrUltimo = d.Fornecedor().Le(&fornecedor, 0);
    }

    // The asset's Plano Patrimonial account, its attributes and the rates: the asset's own,
    // else the account's.
    const DWORD idConta = Contabil() ? m_idContaAtual : bem.ContaPatrimonial;
    hrUltimo = d.PlanoPatrimonial() ? d.PlanoPatrimonial()->LeConta(idConta, &contaPatrimonial) : E_POINTER;
    if (FAILED(hrUltimo)) {
        Reporta(Contabil() ? 339 : 340, kTextoContaPatrimonial, __LINE__);
        return false;
    }
    pecas.atributos.Toma();
    memorias.SetAtributosConta(&contaPatrimonial);
    memorias.Trabalho.W19 = bem.Taxa != 0 ? bem.Taxa : contaPatrimonial.Taxa1;
    memorias.Trabalho.W20 = bem.TaxaMoedaEstrangeira != 0 ? bem.TaxaMoedaEstrangeira : contaPatrimonial.Taxa2;
    const std::int32_t naturezaConta = Natureza(contaPatrimonial.Atributos);

    if (!LeContasDaLinha(bem, contaPatrimonial, contas, pecas))
        return false;

    // Plant and location.
    if (grupos.lPlanta) {
        hrUltimo = d.Plantas() ? d.Plantas()->LePlanta(bem.Planta, &planta) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(346, "Planta não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
    }
    if (grupos.lLocal) {
        hrUltimo = d.Locais() ? d.Locais()->LeLocal(bem.Local, &local) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(347, "Local não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
    }

    // The managerial account again, for its own variables.
    if (grupos.lContaGerencial) {
        IPlanoQK* planoGerencial = d.PlanoGerencial();
        hrUltimo = planoGerencial ? planoGerencial->LeConta(bem.ContaGerencial, &contas.gerencial) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(349, kTextoGerencial, __LINE__);
        LeParalelaGerencial(bem.ContaGerencial, bem);
    }

    if (grupos.lGrupo500)
        MontaTextosDaLinha(d, bem, naturezaConta, textos);

    // The record of the calculation month, whatever the layout uses; the history.
    pecas.registroMes.Toma();
    LeRegistroCalculoMes(bem);
    pecas.historico.Toma();
    if (!LeHistoricoDaLinha(bem))
        return false;

    // The branch numbers shown: the code of the branch table's entry; a number without an
    // entry stays as stored.
    const auto filiais = d.TabelaFiliais();
    const auto trocaFilial = [&](WORD& filial) {
        if (filial != 0 && filial <= filiais.size())
            filial = filiais[filial - 1].Codigo;
    };
    trocaFilial(bem.Filial);
    trocaFilial(bem.SegundaFilial);

    // The extension record's text.
    ChaveBem extensao{};
    if (bem.IdPrincipal > 0) {
        hrUltimo = d.Bens() ? d.Bens()->LeChave(bem.IdPrincipal, &extensao) : E_POINTER;
        if (FAILED(hrUltimo))
            return false;
    }
    memorias.SetTexto(&AreaTrabalho::W1, qk::FixedString(extensao.CodBem).c_str());

    // The records into the variables.
    if (grupos.lBem)
        memorias.SetBem(&bem);
    if (grupos.lPlanta)
        memorias.SetPlanta(&planta);
    if (grupos.lLocal) {
        memorias.SetLocal(&local);
        RegRequerente requerente{};
        hrUltimo = d.ServidorRequerentes() ? d.ServidorRequerentes()->LeRequerente(local.IdRequerente, &requerente)
                                           : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(350, "Responsável não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
        memorias.SetRequerente(&requerente);
    }
    memorias.SetConta(&contas.contabil);
    if (grupos.lContaGerencial)
        memorias.SetContaGerencial(&contas.gerencial);
    if (grupos.lEspecie) {
        RegEspecie especie{};
        if (bem.Especie != 0) {
            d.Especie().LeEspecie(bem.Especie, &especie);
            d.Especie().VerificaErro(kFonteMAPPlanoBemNivel, __LINE__);
        }
        memorias.SetEspecie(&especie);
    }
    if (grupos.lGrupo500)
        memorias.SetRegistro494(&textos);
    if (grupos.lFornecedor)
        memorias.SetFornecedor(&fornecedor);
    pecas.Conclui();
    return true;
}

// ---- The values -----------------------------------------------------------------------------

void CMAPPlanoBemNivel::CalculaValoresBem(RegBem bem, std::int32_t posicao, std::int32_t naturezaConta,
                                          std::int32_t naturezaBem)
{
    if (!m_usaValores)
        return;
    CMemorias& memorias = Memorias();

    // 2. Values 1 to 13 from their source; the calculated values exist only for calcul 1.
    std::array<std::int64_t, CAMPOS_VALORES> linha{};
    const bool calculado = m_parametros.calcul == 1;
    const RegValoresCalculados* valores =
        calculado && posicao >= 0 && static_cast<std::size_t>(posicao) < m_valoresCalculados.size()
            ? &m_valoresCalculados[static_cast<std::size_t>(posicao)]
            : nullptr;
    for (std::size_t i = 0; i < std::size(kFontesValores); ++i) {
        const FonteValor& fonte = kFontesValores[i];
        if (calculado)
            linha[i] = valores ? MoedaMAPPlanoBemNivel(valores, fonte.calculado) : 0;
        else
            linha[i] = fonte.bem != 0 ? MoedaMAPPlanoBemNivel(&bem, fonte.bem) : 0;
    }

    // A value or total of the line that leaves the 64-bit range is a fault of the data,
    // named in the request's message by the caption of its column.
    const auto nome = [this](std::size_t i) {
        const std::int32_t variavel = VariavelDaLinhaMAPPlanoBemNivel(i);
        if (variavel == 0)
            return "valor " + std::to_string(i + 1);
        std::string titulo = m_impressao.TituloDoCodigo(variavel);
        return titulo.empty() ? "variável " + std::to_string(variavel) : titulo;
    };
    const auto estouroNaLinha = [&](std::size_t i) {
        AnotaEstouroSoma("o valor do bem " + SemBrancosFinaisMAPPlanoBemNivel(qk::FixedString(bem.CodBem)) + " (" +
                         nome(i) + ")");
    };
    std::size_t estouroQuebra = linha.size();
    const auto somaQuebra = [&](std::size_t i, std::int64_t parcela) {
        if (!moeda::SomaVerificada(m_acumulador[i], parcela, m_acumulador[i]) && estouroQuebra == linha.size())
            estouroQuebra = i;
    };

    // 3. The sign: negated when the natures differ (as they are: 1 and 3 differ); value 6
    // keeps its own.
    if (naturezaBem != naturezaConta)
        for (std::size_t i = 0; i < 13; ++i)
            if (i != 5 && !moeda::OpostoVerificado(linha[i], linha[i]))
                estouroNaLinha(i);

    // 4.
    if (!moeda::SomaVerificada(linha[0], linha[2], linha[13]))
        estouroNaLinha(13);
    if (!moeda::SubtraiVerificada(linha[13], linha[3], linha[14]))
        estouroNaLinha(14);

    // 5, 6. The break group and the level node.
    NoNivel no{};
    for (std::size_t i = 0; i < 15; ++i)
        if (i != 5)
            somaQuebra(i, linha[i]);
    for (std::size_t i = 0; i < 8; ++i) {
        const std::int64_t proprio = MoedaMAPPlanoBemNivel(&bem, 794 + 8 * i);
        somaQuebra(15 + i, proprio);
        no.Totais[14 + i] = proprio;
    }
    for (std::size_t i = 0; i < 5; ++i)
        no.Totais[i] = linha[i];
    for (std::size_t i = 0; i < 9; ++i)
        no.Totais[5 + i] = linha[6 + i];

    // 7. The PIS/COFINS credit of the calculation month.
    if (bem.IndicadorCredito != kSemPisCofins) {
        const WORD dia = memorias.Trabalho.W9;
        const WORD mes = DiaParaCompetencia(&dia);
        unsigned char registro[CMemorias::TAM_REGISTRO144]{};
        IValoresCalculados* calculos = m_interfaces.Calculos();
        hrUltimo = calculos ? calculos->LeMes(bem.IdBem, mes, reinterpret_cast<Registro144*>(registro)) : E_POINTER;
        if (FAILED(hrUltimo))
            std::memset(registro, 0, sizeof registro);
        if (bem.IndicadorCredito == kCreditoPelaDepreciacao &&
            (bem.Atributos & (kBitTaxasProprias | kBitTransferido)) != 0)
            for (const CampoMes& campo : kCamposLimpos)
                std::memset(registro + campo.posicao, 0, campo.largura);
        for (std::size_t i = 0; i < std::size(kCreditos); ++i) {
            const std::int64_t credito = MoedaMAPPlanoBemNivel(registro, kCreditos[i]);
            linha[42 + i] = credito;
            no.Totais[38 + i] = credito;
            somaQuebra(42 + i, credito);
        }
        if (m_interfaces.Grupos().lPisCofins)
            memorias.SetRegistro144(registro);
    }

    // 8, 9. A break total that overflowed is named after the account's total, which mostly
    // overflows with it.
    m_filaNiveis.SomaTopo(no);
    if (estouroQuebra != linha.size()) {
        const NoNivel* conta = m_filaNiveis.Topo();
        const std::string classificacao =
            conta ? SemBrancosFinaisMAPPlanoBemNivel(qk::FixedString(conta->Classificacao)) : std::string();
        AnotaEstouroSoma("o total da quebra da conta " + classificacao + " (" + nome(estouroQuebra) + ")");
    }
    memorias.SetRegistro576(linha.data());
}
