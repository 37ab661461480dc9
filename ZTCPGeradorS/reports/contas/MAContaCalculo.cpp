#include "ZTCPGeradorS/reports/contas/MAContaCalculo.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/QKTrace.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr std::int32_t kFaixasTituloMAContaCalculo = 2;
constexpr std::int32_t kFaixaContaMAContaCalculo = 1;
constexpr std::int32_t kFaixaValores = 2;
constexpr std::int32_t kFaixaSaldo = 4;

// Value switches of the query: original value (+8), corporate value (+28).
constexpr std::size_t kTipoOriginal = 0;
constexpr std::size_t kTipoSocietario = 5;
// At most this many records or accounts are taken from one count (a server's garbage must
// not make the run allocate without bound).
constexpr DWORD kMaximoRegistrosMAContaCalculo = 1'000'000;

// The six amounts a line shows: +58, +66, +146 on the value line, +130, +162, +138 in the
// amounts record (cells 0, 1, 11 and 9, 13, 10).
constexpr std::size_t kCelulas[6] = {0, 1, 11, 9, 13, 10};

bool PorContaMes(const RegCalculoMensal& a, const RegCalculoMensal& b)
{
    const DWORD ca = a.ContaPatrimonial;
    const DWORD cb = b.ContaPatrimonial;
    if (ca != cb)
        return ca < cb;
    return WORD{a.Mes} < WORD{b.Mes};
}

// The file keeps an account's month in parts, one per managerial account and branch: the
// parts of the same account and month become one record, their amounts added, so that an
// account prints one group of lines and its corporate value, of the same parts, is set
// against its whole value once. `registros` is sorted by account and month.
void JuntaPartes(std::vector<RegCalculoMensal>& registros)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < registros.size(); ++i) {
        if (n > 0 && DWORD{registros[n - 1].ContaPatrimonial} == DWORD{registros[i].ContaPatrimonial} &&
            WORD{registros[n - 1].Mes} == WORD{registros[i].Mes}) {
            for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
                registros[n - 1].Valores[k].int64 =
                    moeda::Soma(registros[n - 1].Valores[k].int64, registros[i].Valores[k].int64);
            continue;
        }
        if (n != i)
            registros[n] = registros[i];
        ++n;
    }
    registros.resize(n);
}

std::int64_t Absoluto(std::int64_t valor)
{
    return valor < 0 ? -valor : valor;
}

// Prints one value line: the month text (or none), the label, six amounts.
void Linha(CMemorias& memorias, const char* mes, const char* rotulo, const std::int64_t (&valores)[6])
{
    LinhaValoresMes linha{};
    if (mes)
        std::memcpy(linha.Mes, mes, sizeof linha.Mes);
    std::strncpy(linha.Rotulo, rotulo, sizeof linha.Rotulo - 1);
    ValoresMes24 outros{};
    for (std::size_t i = 0; i < 3; ++i) {
        linha.Valores[i].int64 = valores[i];
        outros.Valores[i].int64 = valores[i + 3];
    }
    memorias.SetRegistro80(&linha);
    memorias.SetRegistro24(&outros);
}

using servidores::Servidor;
namespace sv = servidores;

// Creation results are kept in hrUltimo and a failed one ends the run; the component's
// creation is traced (Chamada 0). Every open result is kept and a failed one ends the run.
constexpr sv::Passo kAberturaMAContaCalculo[] = {
    sv::Cria(Servidor::ArquivoCalculo).Guarda(),        sv::Cria(Servidor::PlanoPatrimonial).Guarda(),
    sv::Cria(Servidor::PlanoContabil).Guarda(),         sv::Cria(Servidor::Filial).Guarda(),
    sv::Chamada(0),                                     sv::Cria(Servidor::AcessoFiliais).Guarda(),
    sv::Abre(Servidor::PlanoPatrimonial).Guarda().Para(), sv::Abre(Servidor::Filial).Guarda().Para(),
    sv::Abre(Servidor::AcessoFiliais).Guarda().Para(),  sv::Abre(Servidor::PlanoContabil).Guarda().Para(),
    sv::Prepara(Servidor::PlanoContabil).Guarda().Para(),
};

}   // namespace

CMAContaCalculo::CMAContaCalculo() = default;

CMAContaCalculo::~CMAContaCalculo() = default;

bool CMAContaCalculo::ConectaServidores(const std::string& empresa, WORD usuario, LONG secao)
{
    if (empresa.empty())
        return false;
    return m_servidores.Executa(kAberturaMAContaCalculo, sv::Abertura{empresa, usuario, secao}, {[] {
                                    Trace("QKCN_Filial", __FILE__, __LINE__);
                                    return S_OK;
                                }});
}

bool CMAContaCalculo::MontaSelecao(ConsultaCalculo& consulta)
{
    m_contas.clear();
    if (m_listaContas) {
        m_contas.assign(m_listaContas->begin(), m_listaContas->end());
    } else {
        if ((hrUltimo = m_servidores.PlanoPatrimonial()->AbreLeitura()) < 0)
            return false;
        DWORD quantidade = 0;
        if ((hrUltimo = m_servidores.PlanoPatrimonial()->Quantidade(&quantidade)) < 0)
            return false;
        if (quantidade == 0) {
            m_servidores.PlanoPatrimonial()->FechaLeitura();
            return false;
        }
        m_contas.resize(std::min(quantidade, kMaximoRegistrosMAContaCalculo));
        if ((hrUltimo = m_servidores.PlanoPatrimonial()->LeIds(static_cast<DWORD>(m_contas.size()), m_contas.data())) < 0)
            return false;
    }

    DEF_FILIAIS_ATIVAS flags{};
    m_servidores.AcessoFiliais()->LeFiliaisAtivas(m_contexto.rParametros.hUsuario, &flags);
    // The count is not used; the stand-in writes 16 bits of it.
    DWORD quantidadeFiliais = 0;
    if ((hrUltimo = m_servidores.Filial()->QuantidadeFiliais(reinterpret_cast<WORD*>(&quantidadeFiliais))) < 0)
        return false;
    m_filiais.clear();
    for (WORD f = 0; f < 1000; ++f)
        if (flags.FiliaisAtivas[f] != 0)
            m_filiais.push_back(f);

    consulta.QuantidadeFiliais = static_cast<WORD>(m_filiais.size());
    consulta.QuantidadeLista1 = static_cast<DWORD>(m_contas.size());
    return true;
}

bool CMAContaCalculo::Consulta(const ConsultaCalculo& consulta, std::vector<RegCalculoMensal>& registros)
{
    DWORD quantidade = 0;
    if ((hrUltimo = m_servidores.ArquivoCalculo()->PesquisaContas(consulta, static_cast<DWORD>(m_contas.size()),
                                                     static_cast<WORD>(m_filiais.size()), m_contas.data(),
                                                     m_filiais.data(), &quantidade)) < 0)
        return false;
    registros.assign(std::min(quantidade, kMaximoRegistrosMAContaCalculo), RegCalculoMensal{});
    if ((hrUltimo = m_servidores.ArquivoCalculo()->LeResultado(static_cast<DWORD>(registros.size()), registros.data())) < 0)
        return false;
    WORD situacao = 0;
    if ((hrUltimo = m_servidores.ArquivoCalculo()->Fecha(&situacao)) < 0)
        return false;
    std::stable_sort(registros.begin(), registros.end(), PorContaMes);
    return true;
}

bool CMAContaCalculo::Imprime()
{
    if (!m_contexto.pMemorias)
        return false;
    CMemorias& memorias = *m_contexto.pMemorias;
    m_contexto.nFaixasTitulo = kFaixasTituloMAContaCalculo;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }

    const DEF_PARAMETROS_DIALOGO& parametros = m_contexto.rParametros;
    const std::string empresa(parametros.sEmpresa, strnlen(parametros.sEmpresa, sizeof parametros.sEmpresa));
    if (!ConectaServidores(empresa, parametros.hUsuario, parametros.nSecao))
        return false;

    WORD situacao = 0;
    if ((hrUltimo = m_servidores.ArquivoCalculo()->Abre(&situacao, qk::Bstr(std::string_view(empresa)))) < 0)
        return false;

    const WORD mes = m_dataCalculo;
    ConsultaCalculo consulta{};
    consulta.MesInicial = mes;
    consulta.MesFinal = mes;
    consulta.TiposValor[kTipoOriginal] = 1;
    if (!MontaSelecao(consulta))
        return false;

    std::vector<RegCalculoMensal> originais;
    if (!Consulta(consulta, originais))
        return false;
    JuntaPartes(originais);
    consulta.TiposValor[kTipoOriginal] = 0;
    consulta.TiposValor[kTipoSocietario] = 1;
    std::vector<RegCalculoMensal> societarios;
    if (!Consulta(consulta, societarios))
        return false;
    // The corporate values are kept in the same parts: an account's parts of a month join too.
    JuntaPartes(societarios);
    // Per account its record of the latest month (the last in the sorted order).
    std::map<DWORD, const RegCalculoMensal*> societarioDaConta;
    for (const RegCalculoMensal& b : societarios)
        societarioDaConta[DWORD{b.ContaPatrimonial}] = &b;

    char textoMes[8]{};
    TextoMa(&mes, textoMes);
    for (const RegCalculoMensal& a : originais) {
        RegContaPatrimonial contaPatrimonial{};
        if ((hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(a.ContaPatrimonial, &contaPatrimonial)) < 0)
            return false;
        RegContaPlano conta{};
        if ((hrUltimo = m_servidores.PlanoContabil()->LeConta(contaPatrimonial.IdContaContabil, &conta)) < 0)
            return false;
        memorias.SetConta(&conta);
        m_impressao.SetGravaPaginas(true);
        m_impressao.ImprimeFaixa(kFaixaContaMAContaCalculo, true, false, false, 0);

        std::int64_t original[6];
        for (std::size_t i = 0; i < 6; ++i)
            original[i] = a.Valores[kCelulas[i]].int64;
        Linha(memorias, textoMes, "Valor Original do Mês", original);
        m_impressao.ImprimeFaixa(kFaixaValores, true, false, false, 0);

        std::int64_t saldo[6];
        std::copy(std::begin(original), std::end(original), std::begin(saldo));
        if (const auto b = societarioDaConta.find(DWORD{a.ContaPatrimonial}); b != societarioDaConta.end()) {
            std::int64_t societario[6];
            for (std::size_t i = 0; i < 6; ++i) {
                societario[i] = Absoluto(b->second->Valores[kCelulas[i]].int64);
                saldo[i] = societario[i] - original[i];
            }
            Linha(memorias, nullptr, "Valor Societário do Mês", societario);
            m_impressao.ImprimeFaixa(kFaixaValores, true, false, false, 0);
        }
        Linha(memorias, textoMes, "Saldo da Conta no Mês", saldo);
        m_impressao.ImprimeFaixa(kFaixaSaldo, true, false, false, 0);
    }

    m_impressao.Finaliza();
    return true;
}
