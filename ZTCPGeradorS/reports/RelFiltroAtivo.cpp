/*
 * Builds the printable description of a request's filter from its parameter and search records.
 * Inicializa keeps the record pointers, empties the old text and opens the servers, and the
 * setters note the id lists. MontaFiltro then runs the Monta steps in print order, each adding to
 * m_sTexto, and Grava copies the result into the context's memory. Anexa adds text without
 * wrapping, while Adiciona also breaks lines at the page width. Records and lists are only pointed
 * to, so the caller must keep them alive until MontaFiltro returns.
 */
#include "ZTCPGeradorS/reports/RelFiltroAtivo.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/Arredonda.h"
#include "framework/DCOMEspecie.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Com.h"
#include "idl/suite/IEspecies.h"

#include <cstdio>
#include <cstring>

namespace {

// A text field of a request record: up to its terminating zero and at most its width.
template <std::size_t N>
std::string_view Campo(const std::uint8_t (&campo)[N])
{
    // strnlen stops at N, so a field filled to its full width with no zero is still read
    // correctly. The view points into the record and must not outlive it.
    const char* texto = reinterpret_cast<const char*>(campo);
    return {texto, strnlen(texto, N)};
}
template <std::size_t N>
std::string_view Campo(const char (&campo)[N])
{
    return {campo, strnlen(campo, N)};
}

std::string Numero(unsigned long valor)
{
    return std::to_string(valor);
}

// A period bound: month text mm/yy up to 50000, day text dd/mm/yy above.
std::string TextoData(WORD valor)
{
    // 50000 still takes the month form and 50001 is the first day value. The result is a
    // std::string, so it does not depend on this local buffer.
    char texto[32]{};
    return valor <= 50000 ? TextoMaValor(valor, texto) : TextoDmaValor(valor, texto);
}

const char* Nome(std::uint32_t valor, std::initializer_list<std::pair<std::uint32_t, const char*>> nomes)
{
    // A code not in the list gives an empty text, not an error; callers that print the label
    // anyway then show it with nothing behind it.
    for (const auto& [chave, nome] : nomes)
        if (chave == valor)
            return nome;
    return "";
}

using servidores::Servidor;
namespace sv = servidores;

// No creation stops the text: a server that cannot be created leaves its names out.
constexpr sv::Passo kAberturaRelFiltroAtivo[] = {
    sv::Cria(Servidor::PlanoGerencial).Segue(), sv::Cria(Servidor::PlanoContabil).Segue(),
    sv::Abre(Servidor::PlanoContabil),          sv::Prepara(Servidor::PlanoContabil),
    sv::Abre(Servidor::PlanoGerencial),         sv::Prepara(Servidor::PlanoGerencial),
    sv::Cria(Servidor::Bens).Segue(),           sv::Abre(Servidor::Bens),
    sv::AbreLeitura(Servidor::Bens),
};
constexpr sv::Passo kLiberacaoRelFiltroAtivo[] = {sv::Fecha(Servidor::Bens)};

}   // namespace

CRelFiltroAtivo::~CRelFiltroAtivo()
{
    m_servidores.Executa(kLiberacaoRelFiltroAtivo);
}

void CRelFiltroAtivo::Inicializa(DEF_CONTEXTO_RELATORIO* contexto, const DCP_REL_PARAMETROS* parametros,
                                 const DCP_REL_PESQUISA* pesquisa)
{
    // Only the pointers are stored. The lists from the setters are not touched here, so the
    // setters may run before or after this call.
    m_pContexto = contexto;
    m_pParametros = parametros;
    m_pPesquisa = pesquisa;
    m_sTexto.clear();
    // Emptied before anything can stop the work, so a text from earlier use is not printed if
    // MontaFiltro returns without writing.
    if (contexto && contexto->pMemorias)
        std::memset(contexto->pMemorias->sFiltroAtivo, 0, sizeof contexto->pMemorias->sFiltroAtivo);
    if (!contexto)
        return;
    m_servidores.Executa(kAberturaRelFiltroAtivo, sv::AberturaDe(contexto->rParametros));
    // The first break falls at one page width; Adiciona moves the limit on by the same width at
    // each break.
    m_nLimiteQuebra = contexto->nColunas;
}

void CRelFiltroAtivo::SetContasContabeis(std::uint32_t quantidade, const std::uint32_t* ids)
{
    m_nContas = quantidade;
    m_pContas = ids;
}

void CRelFiltroAtivo::SetContasGerenciais(std::uint32_t quantidade, const std::uint32_t* ids)
{
    m_nGerenciais = quantidade;
    m_pGerenciais = ids;
}

// The count goes into the same m_nGerenciais that SetContasGerenciais fills, so both lists share
// one length, that of the later call.
void CRelFiltroAtivo::SetRegistrosGerenciais(std::uint32_t quantidade, const DCP_REL_REGISTRO_CONTA* registros)
{
    m_nGerenciais = quantidade;
    m_pRegistrosGerenciais = registros;
}

void CRelFiltroAtivo::SetEspecies(std::uint32_t quantidade, const std::uint32_t* ids)
{
    m_nEspecies = quantidade;
    m_pEspecies = ids;
}

void CRelFiltroAtivo::SetBens(std::uint32_t quantidade, const std::uint32_t* ids)
{
    m_nBens = quantidade;
    m_pBens = ids;
}

void CRelFiltroAtivo::Anexa(std::string_view pedaco)
{
    // A piece goes in whole or not at all: at 1020 characters a piece of 3 still fits and one of 4
    // is dropped, though a shorter one after it may still go in. The wrap limit is not consulted
    // or moved.
    if (m_sTexto.size() + pedaco.size() <= kTamanhoMaximo)
        m_sTexto += pedaco;
}

void CRelFiltroAtivo::Adiciona(std::string_view rotulo, std::string_view valor, char separador)
{
    const std::size_t comprimento = m_sTexto.size() + rotulo.size() + valor.size();
    // The comparison is signed so that a limit of 0 gives -1 rather than a huge unsigned number.
    // With 80 columns, a text of 79 characters including the new item stays on the line and one of
    // 80 breaks. The separator is not counted. The limit is measured from the start of the text,
    // not from the last break, so after long Anexa pieces several items in a row may each break
    // until it catches up.
    const bool quebra = static_cast<std::int64_t>(comprimento) > static_cast<std::int64_t>(m_nLimiteQuebra) - 1;
    // 3 is the line break with its two blanks, 2 the separator with its blank. The size is checked
    // before anything changes, so a dropped item moves neither the text nor the wrap limit.
    const std::size_t total = comprimento + (quebra ? 3 : 0) + (separador ? 2 : 0);
    if (total > kTamanhoMaximo)
        return;
    if (quebra) {
        // This method is public and may run without a context; the limit then stays where it is.
        m_nLimiteQuebra += m_pContexto ? m_pContexto->nColunas : 0;
        m_sTexto += "\n  ";
    }
    m_sTexto += rotulo;
    m_sTexto += valor;
    if (separador) {
        m_sTexto += separador;
        m_sTexto += ' ';
    }
}

void CRelFiltroAtivo::MontaFiltro()
{
    if (!m_pContexto || !m_pParametros)
        return;
    // Starting from empty keeps a second call from appending to the first one's text.
    m_sTexto.clear();
    Anexa("Filtro =");
    Anexa("Tipo Valor - ");
    MontaBases();
    MontaFaixasEPeriodos();
    MontaMovimentos();
    // The search part needs both the request's flag and the record itself.
    if (m_pParametros->pesquisa && m_pPesquisa)
        MontaPesquisa();
    MontaListas();
    Grava();
}

void CRelFiltroAtivo::MontaBases()
{
    const auto& p = *m_pParametros;
    // These five bases together print as the single word "Consolidado". vlrsoc is not part of the
    // test, and because of the return it is not named in that case even when set.
    if (p.valori && p.decret && p.lautec && p.coresp && p.adicao) {
        Adiciona({}, "Consolidado", ';');
        return;
    }
    const std::pair<std::uint8_t, const char*> bases[] = {
        {p.valori, "Valor Original"}, {p.decret, "Decreto 332/91"},     {p.lautec, "Laudo Técnico"},
        {p.coresp, "Correção Especial"}, {p.adicao, "Adição"},         {p.vlrsoc, "Valor Societário"},
    };
    for (const auto& [ligada, nome] : bases)
        if (ligada)
            Adiciona({}, nome, ',');
    // Closes the list after the last base's own comma: valori and lautec alone give "Valor
    // Original, Laudo Técnico, ; ".
    Adiciona({}, {}, ';');
}

void CRelFiltroAtivo::MontaFaixasEPeriodos()
{
    const auto& p = *m_pParametros;
    // A start of 0 or 4294967295 leaves out the whole range, whatever BEM_FIM holds. Separator 0
    // adds nothing after the first number, so 10 to 20 reads "Bem De: 10Até: 20; " when no wrap
    // falls between.
    if (p.BEM_INI != 0 && p.BEM_INI != 4294967295u) {
        Adiciona("Bem De: ", Numero(p.BEM_INI), 0);
        Adiciona("Até: ", Numero(p.BEM_FIM), ';');
    }
    if (p.ESP_INI != 0 && p.ESP_INI != 4294967295u) {
        Adiciona("Especie De: ", Numero(p.ESP_INI), 0);
        Adiciona("Até: ", Numero(p.ESP_FIM), ';');
    }
    if (p.calcul && p.DT_CALCULO) {
        char texto[32]{};
        Anexa(" Data Calculo: ");
        Anexa(TextoMaValor(p.DT_CALCULO, texto));
        Anexa("; ");
    }
    // The start date alone decides whether the period is printed; datfim is then shown as it
    // stands. A reldat outside 1 to 6 leaves nothing after the dash.
    if (p.datini) {
        Anexa("Datas De: ");
        Anexa(TextoData(p.datini));
        Anexa(" Até: ");
        Anexa(TextoData(p.datfim));
        Anexa(" - ");
        Anexa(Nome(p.reldat, {{1, "Aquisição"}, {2, "Uso"}, {3, "Garantia"}, {4, "Manutenção"},
                              {5, "Aglutinação"}, {6, "Desmembramento"}}));
        Anexa("; ");
    }
    if (p.datinit) {
        Anexa("Transação De: ");
        Anexa(TextoData(p.datinit));
        Anexa(" Até: ");
        Anexa(TextoData(p.datfimt));
        Anexa("; ");
    }
}

void CRelFiltroAtivo::MontaMovimentos()
{
    const auto& p = *m_pParametros;
    // The directions are looked at only when transfers are selected; with both set the text ends
    // in " - Saídas - Entradas; ".
    if (p.bemtra) {
        Anexa("Bem Tranferidos");   // the product's text, spelled so
        if (p.trans_saida)
            Anexa(" - Saídas");
        if (p.trans_entrada)
            Anexa(" - Entradas");
        Anexa("; ");
    }
    const std::pair<std::uint8_t, const char*> movimentos[] = {
        {p.bemvto, "Venda Total"},   {p.bemvpa, "Venda Parcial"},  {p.bembto, "Baixa Total"},
        {p.bembpa, "Baixa Parcial"}, {p.bemdes, "Desmembramento"}, {p.bemagl, "Aglutinação"},
    };
    for (const auto& [ligado, nome] : movimentos)
        if (ligado) {
            Anexa(nome);
            Anexa("; ");
        }
    // With both natures the text is "Natureza: Credora , Devedora; ".
    if (p.credito || p.debito) {
        Anexa("Natureza: ");
        if (p.credito)
            Anexa(p.debito ? "Credora , " : "Credora ");
        if (p.debito)
            Anexa("Devedora");
        Anexa("; ");
    }
    if (p.BensAtivos) {
        Anexa("Bens Ativos");
        Anexa("; ");
    }
}

void CRelFiltroAtivo::MontaPesquisa()
{
    const auto& s = *m_pPesquisa;
    // Adds label, value and "; " without wrapping and without testing for an empty value, so the
    // callers below decide whether an item appears.
    const auto item = [this](std::string_view rotulo, std::string_view valor) {
        Anexa(rotulo);
        Anexa(valor);
        Anexa("; ");
    };
    // Printed without a test because 0 is a real code here, "Imobilizado".
    item("Tipo de Bem: ", Nome(s.BEMVALOR, {{0, "Imobilizado"}, {1, "Não Imobilizado"}, {2, "Capital"}}));
    if (!Campo(s.PLAKETAS).empty())
        item("Plaqueta: ", Campo(s.PLAKETAS));
    if (s.TAM_PLAQUETA)
        item("Tamanho Plaqueta: ", Numero(s.TAM_PLAQUETA));
    // One buffer serves both rates, since item copies the text into m_sTexto before the next
    // snprintf. Zero and negative rates are left out.
    char taxa[64]{};
    if (s.TXESPECIAL > 0) {
        std::snprintf(taxa, sizeof taxa, "%.4f", static_cast<double>(s.TXESPECIAL));
        item("Tx. Especial: ", taxa);
    }
    if (s.TXESPECIALME > 0) {
        std::snprintf(taxa, sizeof taxa, "%.4f", static_cast<double>(s.TXESPECIALME));
        item("Tx. Especial ME: ", taxa);
    }
    if (!Campo(s.DESCRICAO).empty())
        item("Descrição: ", Campo(s.DESCRICAO));
    if (s.CODHISTORICO)
        item("Cód.Historico: ", Numero(s.CODHISTORICO));
    if (!Campo(s.HIST_COMPLEMENTO).empty())
        item("Hist. Complemento: ", Campo(s.HIST_COMPLEMENTO));
    // 0 means no item. Code 6 has no name in the list and prints "Vinculo Bem: ; ".
    if (s.VINCULO)
        item("Vinculo Bem: ", Nome(s.VINCULO, {{1, "Hipotecado"}, {2, "Comodato"}, {3, "Alienado"}, {4, "Disponivel"},
                                               {5, "Leasing"}, {7, "Incentivado"}}));
    if (s.CODFORNECEDOR)
        item("Cód.Fornecedor: ", Numero(s.CODFORNECEDOR));
    if (s.TIPO_PESSOA == 'F')
        item("Pessoa: Física", {});
    else if (s.TIPO_PESSOA == 'J')
        item("Pessoa: Juridica", {});
    // "Sem Crédito" has its own code, 65535, while 0 leaves the item out.
    if (s.CRED_PIS_COFINS)
        item("Créd. Pis/Cofins: ", Nome(s.CRED_PIS_COFINS, {{2, "12 Meses"}, {3, "24 Meses"}, {4, "48 Meses"},
                                                            {5, "6 Meses"}, {6, "Outros"}, {8, "Com Crédito"},
                                                            {65535, "Sem Crédito"}}));
    if (s.RESPONSAVEL)
        item("Responsavel: ", Numero(s.RESPONSAVEL));
    if (!Campo(s.MODELO).empty())
        item("Modelo: ", Campo(s.MODELO));
    if (!Campo(s.MODELO_DOC).empty())
        item("Modelo Doc. : ", Campo(s.MODELO_DOC));
    // Unlike item, this one wraps and skips empty values. numero relies on that by turning 0 into
    // an empty string, so a year of 0 prints nothing.
    const auto adiciona = [this](std::string_view rotulo, std::string_view valor) {
        if (!valor.empty())
            Adiciona(rotulo, valor, ';');
    };
    const auto numero = [](unsigned long valor) { return valor ? Numero(valor) : std::string(); };
    adiciona("Nota Fiscal: ", Campo(s.NOTA_FISCAL));
    adiciona("Nr.Serie: ", Campo(s.NRO_SERIE));
    adiciona("Marca: ", Campo(s.MARCA));
    adiciona("Ano: ", numero(s.ANO));
    adiciona("Num.Livro: ", numero(s.NUM_LIVRO));
    adiciona("Num.Folha: ", numero(s.NUM_FOLHA));
    if (s.VALOR_ICMS.int64 != 0) {
        char valor[64]{};
        std::snprintf(valor, sizeof valor, "%.2f", CurrencyParaDouble(s.VALOR_ICMS));
        Adiciona("Vlr.Creditado: ", valor, ';');
    }
}

void CRelFiltroAtivo::MontaListas()
{
    const auto& dialogo = m_pContexto->rParametros;
    // The names of a list: ';' after the last, `entre` after the others; a failed read adds
    // nothing and stays the last server result.
    const auto nomes = [this](std::uint32_t quantidade, char entre, auto&& le) {
        // Any nonzero result counts as not read, S_FALSE included. The ';' belongs to the last
        // index, not to the last name printed: three assets give "A, B, C; ", but if the third
        // read fails the list ends as "A, B, ".
        for (std::uint32_t i = 0; i < quantidade; ++i) {
            std::string nome;
            hrUltimo = le(i, nome);
            if (hrUltimo == 0)
                Adiciona({}, nome, i + 1 == quantidade ? ';' : entre);
        }
    };
    if (m_nBens) {
        Adiciona("Bens:", {}, ' ');
        nomes(m_nBens, ',', [&](std::uint32_t i, std::string& nome) -> HRESULT {
            if (!m_servidores.Bens() || !m_pBens)
                return E_FAIL;
            RegBem bem{};
            const HRESULT hr = m_servidores.Bens()->LeBem(m_pBens[i], &bem);
            nome = Campo(bem.CodBem);
            return hr;
        });
    }
    if (m_nEspecies) {
        Adiciona("Especies: ", {}, ' ');
        // The species server is not part of m_servidores; it is connected for this block only. The
        // result of Inicializa does not stop the reads, and the first read replaces it in
        // hrUltimo.
        CDCOMEspecie especies;
        especies.Conecta(TRUE);
        hrUltimo = especies.Inicializa(std::string(Campo(dialogo.sEmpresa)).c_str(), dialogo.hUsuario, dialogo.nSecao);
        nomes(m_nEspecies, ',', [&](std::uint32_t i, std::string& nome) -> HRESULT {
            if (!m_pEspecies)
                return E_FAIL;
            RegEspecie especie{};
            const HRESULT hr = especies.LeEspecie(static_cast<LONG>(m_pEspecies[i]), &especie);
            nome = Campo(especie.Codigo);
            return hr;
        });
        // Must follow the loop, whose reads go through this connection.
        especies.Desconecta();
    }
    // Shared by both charts. A chart that is not there yields E_FAIL for each id, so the label
    // stays and no name follows.
    const auto conta = [](IPlanoQK* plano, std::uint32_t id, std::string& nome) -> HRESULT {
        if (!plano)
            return E_FAIL;
        RegContaPlano registro{};
        const HRESULT hr = plano->LeConta(id, &registro);
        nome = Campo(registro.Codigo);
        return hr;
    };
    // The account lists are tested by pointer, not by count, so a given list of length 0 still
    // prints its label.
    if (m_pContas) {
        Adiciona("Cta Contábil: ", {}, ' ');
        nomes(m_nContas, ',', [&](std::uint32_t i, std::string& nome) {
            return conta(m_servidores.PlanoContabil(), m_pContas[i], nome);
        });
    }
    if (m_pGerenciais) {
        Adiciona("Cta Gerencial: ", {}, ' ');
        nomes(m_nGerenciais, '-', [&](std::uint32_t i, std::string& nome) {
            return conta(m_servidores.PlanoGerencial(), m_pGerenciais[i], nome);
        });
    }
    if (m_pRegistrosGerenciais) {
        Adiciona("Cta Gerencial: ", {}, ' ');
        nomes(m_nGerenciais, '-', [&](std::uint32_t i, std::string& nome) {
            return conta(m_servidores.PlanoGerencial(), m_pRegistrosGerenciais[i].PosicaoCP, nome);
        });
    }
}

void CRelFiltroAtivo::Grava()
{
    if (!m_pContexto->pMemorias)
        return;
    char* destino = m_pContexto->pMemorias->sFiltroAtivo;
    // One byte is kept for the terminating zero; a text longer than the field is cut here.
    const std::size_t n = std::min(m_sTexto.size(), sizeof m_pContexto->pMemorias->sFiltroAtivo - 1);
    std::memcpy(destino, m_sTexto.data(), n);
    destino[n] = '\0';
}
