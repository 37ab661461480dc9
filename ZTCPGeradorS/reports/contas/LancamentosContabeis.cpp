/*
 * Supplies the steps that reports on accounting entries share: naming and opening an entries file,
 * connecting the accounting servers, reading entry ids and accounts, and placing an entry's data
 * in the report memories. A caller connects through ConectaServidoresContabeis, opens a file with
 * AbreArquivoLancamentos, takes its ids from LeIdsLancamentos and shows entries through the
 * functions that fill CMemorias. ArquivoContab looks after a text file in the reports folder, and
 * GuardaErrosRelatorio shields the global error state from work done in its scope.
 */
#include "ZTCPGeradorS/reports/contas/LancamentosContabeis.h"

#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "framework/FuncoesDiversas.h"
#include "framework/PastasRegistro.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

// Amounts are OLE currency: ten-thousandths.
double ValorLancamentosContabeis(std::int64_t valor)
{
    // For example, a stored 1234500 becomes 123.45.
    return static_cast<double>(valor) / 10000.0;
}

using servidores::Servidor;
namespace sv = servidores;

// Chamada 0 names the file.
constexpr sv::Passo kAberturaLancamentos[] = {
    sv::Libera(Servidor::Lancamentos),
    sv::Cria(Servidor::Lancamentos),
    sv::Abre(Servidor::Lancamentos),
    sv::Chamada(0),
    sv::AbreLeitura(Servidor::Lancamentos),
};
// Chamada 0 ends the request when the server could not be created.
constexpr sv::Passo kAberturaIntegracao[] = {
    sv::Cria(Servidor::IntegracaoContabil).Segue(),
    sv::Chamada(0),
    sv::Abre(Servidor::IntegracaoContabil).Guarda().Para(),
};

// The data layer's connections before the integration server; the history server after it.
constexpr CInterfaces::Conexao kConexoesContabeis[] = {
    CInterfaces::Conexao::Filial,
    CInterfaces::Conexao::CarregaFiliais,
    CInterfaces::Conexao::PlanoContabil,
    CInterfaces::Conexao::PlanoGerencial,
};

}   // namespace

std::string NomeArquivoLancamentos(const char* prefixo, WORD mes)
{
    // The day text "dd/mm/yy" of the month's first day: its month and year digits.
    const WORD primeiroDia = DiaDoMesEmDma(1, &mes);
    char dia[16]{};
    TextoDma(&primeiroDia, dia);
    // Positions 3, 4, 6 and 7 skip the slashes: "01/03/24" gives "0324", so the file is the prefix
    // followed by "0324.DAT". The prefix is made a std::string first so that each + appends a
    // character instead of moving a pointer.
    return std::string(prefixo) + dia[3] + dia[4] + dia[6] + dia[7] + ".DAT";
}

// Closes the file but leaves it on disk; deleting it takes a call to Remove.
ArquivoContab::~ArquivoContab()
{
    if (m_arquivo)
        std::fclose(m_arquivo);
}

bool ArquivoContab::Cria()
{
    char pasta[MAX_PATH]{};
    if (ObtemPastaRelatorios(pasta, sizeof pasta) != 0 || pasta[0] == '\0')
        return false;
    // A second call closes the earlier file before its handle is overwritten. When the folder
    // cannot be obtained, the function has already returned and the earlier file stays open.
    if (m_arquivo)
        std::fclose(m_arquivo);
    // The name is joined without a separator, so the folder text has to end in one.
    m_caminho = std::string(pasta) + "contab.txt";
    m_arquivo = std::fopen(m_caminho.c_str(), "w");
    return m_arquivo != nullptr;
}

void ArquivoContab::Remove()
{
    if (!m_arquivo)
        return;
    // Closed before the removal, since Windows normally refuses to delete a file that is still
    // open this way. The null handle then keeps the destructor from closing it twice.
    std::fclose(m_arquivo);
    m_arquivo = nullptr;
    std::error_code erro;
    // The error_code form does not throw on a file system error, and a file that cannot be deleted
    // is silently left behind.
    std::filesystem::remove(m_caminho, erro);
}

bool AbreArquivoLancamentos(CConjuntoServidores& servidores, const DEF_PARAMETROS_DIALOGO& parametros,
                            const std::string& arquivo, HRESULT* resultadoAbertura)
{
    // The table drops a server held from an earlier file and creates a new one. The name is given
    // between the opening and the start of the reading, because the reading needs to know its
    // file.
    if (!servidores.Executa(kAberturaLancamentos, sv::AberturaDe(parametros), {[&] {
                                servidores.Lancamentos()->NomeiaArquivo(qk::Bstr(std::string_view(arquivo)));
                                return S_OK;
                            }}))
        return false;
    // Written on success alone: after a false answer the caller's variable keeps its old value.
    if (resultadoAbertura)
        *resultadoAbertura = servidores.Resultado();
    return true;
}

bool ConectaIntegracaoContabil(CConjuntoServidores& servidores, const DEF_PARAMETROS_DIALOGO& parametros)
{
    // The creation step is marked to go on after a failure, so that the callback gets to run and
    // can end the process with the error text.
    return servidores.Executa(kAberturaIntegracao, sv::AberturaDe(parametros), {[&] {
                                  // The creation's result is the last one.
                                  if (!servidores.IntegracaoContabil())
                                      qk::platform::EndProcess(1, FormataErro(static_cast<DWORD>(servidores.Resultado())));
                                  return S_OK;
                              }});
}

bool ConectaServidoresContabeis(CInterfaces& interfaces, CConjuntoServidores& servidores,
                                const DEF_PARAMETROS_DIALOGO& parametros)
{
    // The && chain fixes the order, with the history server last. A false answer releases nothing,
    // so what was already connected stays held.
    return interfaces.Conecta(kConexoesContabeis) && ConectaIntegracaoContabil(servidores, parametros) &&
           interfaces.Conecta(CInterfaces::Conexao::Historico);
}

std::vector<DWORD> LeIdsLancamentos(ILancamentos& servidor, DWORD quantidade, HRESULT* resultado)
{
    // The count is capped at MAX_IDS_LANCAMENTOS; ids beyond it are not read. A count of 0 calls
    // nothing and reports S_OK.
    std::vector<DWORD> ids(std::min(quantidade, MAX_IDS_LANCAMENTOS));
    const HRESULT hr = ids.empty() ? S_OK : servidor.LeIds(static_cast<DWORD>(ids.size()), ids.data());
    if (resultado)
        *resultado = hr;
    // Anything but S_OK, success codes such as S_FALSE included, drops the whole list, so a partly
    // filled one is never returned.
    if (hr != S_OK)
        ids.clear();
    return ids;
}

RegContaPlano LeContaPlano(IPlanoQK* plano, DWORD id)
{
    // Zero-filled, so a missing chart gives an empty account instead of an error.
    RegContaPlano conta{};
    if (plano)
        plano->LeConta(id, &conta);
    return conta;
}

void SeparaComplemento(CMemorias& memorias, const RegLancamento& lancamento)
{
    // The complement may fill its field without a terminator.
    char texto[sizeof lancamento.Complemento + 1]{};
    std::memcpy(texto, lancamento.Complemento, sizeof lancamento.Complemento);
    AreaTrabalho& w = memorias.Trabalho;
    // The three lines are cleared before the split so that a short complement does not show the
    // rest of a previous entry.
    std::memset(w.W27, 0, sizeof w.W27);
    std::memset(w.W28, 0, sizeof w.W28);
    std::memset(w.W29, 0, sizeof w.W29);
    static_assert(sizeof w.W27 >= TAMANHO_LINHA_SEPARADA);
    SeparaLinhas(texto, w.W27, w.W28, w.W29);
}

void MostraContasLancamento(CMemorias& memorias, CInterfaces& interfaces, const RegLancamento& lancamento,
                            double* totais)
{
    const double valor = ValorLancamentosContabeis(lancamento.Valor.int64);
    // A side or history with id 0 keeps its zero-filled record, which is still set below and
    // replaces that of the entry shown before.
    RegContaPlano debito{};
    RegContaPlano credito{};
    RegHistorico historico{};
    if (lancamento.ContaDebito != 0) {
        debito = LeContaPlano(interfaces.PlanoContabil(), lancamento.ContaDebito);
        // The totals are optional; when given, index 0 gathers debits and index 1 credits. An
        // entry of 150.00 with both accounts adds 150.00 to each, and one with a debit account
        // alone adds to index 0 only.
        if (totais)
            SomaArredondado(&totais[0], valor, 2);
    }
    if (lancamento.ContaCredito != 0) {
        credito = LeContaPlano(interfaces.PlanoContabil(), lancamento.ContaCredito);
        if (totais)
            SomaArredondado(&totais[1], valor, 2);
    }
    if (lancamento.Historico != 0 && interfaces.Historicos())
        interfaces.Historicos()->LeHistorico(lancamento.Historico, &historico);
    // The debited account is set as the destination and the credited one as the origin.
    memorias.SetContaDestino(&debito);
    memorias.SetContaOrigem(&credito);
    memorias.SetRegistro92(&historico);
}

void MostraLinhaGerencial(CMemorias& memorias, CInterfaces& interfaces, const RegLancamento& linha)
{
    // The credit flag alone decides the text: a line without it is shown as a debit.
    memorias.SetTextoW1((linha.Flags & LANCAMENTO_CREDITO) ? TEXTO_LINHA_CREDITO : TEXTO_LINHA_DEBITO);
    const RegContaPlano gerencial = LeContaPlano(interfaces.PlanoGerencial(), linha.ContaGerencial);
    memorias.SetContaGerencial(&gerencial);
    memorias.SetRegistro308(&linha);
}

GuardaErrosRelatorio::GuardaErrosRelatorio()
    : m_hrUltimo(hrUltimo), m_nErroRelatorio(nErroRelatorio), m_nErroSO(nErroSO)
{
}

GuardaErrosRelatorio::~GuardaErrosRelatorio()
{
    // Restored whatever happened in the scope, so an error raised there must be read before the
    // guard goes.
    hrUltimo = m_hrUltimo;
    nErroRelatorio = m_nErroRelatorio;
    nErroSO = m_nErroSO;
}
