// The client's side of one request against a scripted IZTCPGerador in this process: the order
// of the calls, the records handed over, the streaming of the printed report, the map file
// and the error report, and every way the server can answer.
#include "platform/com/ComObject.h"
#include "tools/cliente/ClienteRelatorio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qk::cliente::ExecutaPedido;
using qk::cliente::PedidoRelatorio;
using qk::cliente::Situacao;

// One file of the server as CopiaArquivoImpresso and CopiaArqDeErroDoRlto stream it: chunks
// of at most 1019 bytes; the end is reached by a read that gets fewer bytes than it asked;
// then the file is gone.
struct ArquivoSimulado {
    std::string texto;
    bool existe = true;
    // Copia reports this value along with the last bytes, so a nonzero return does not mean that
    // the buffer is empty.
    std::int16_t retornoNoFim = 0;   // 4: the file could not be deleted
    // The tests tell two cases apart by this number alone: with 2 the client takes the file as
    // absent, with 5 it reports a failure of delivery. In both, Copia returns 2.
    std::uint32_t erroAbertura = 2;  // the system error of a file that cannot be opened
    // Bytes already handed out. It moves forward by the size of each chunk and is not reset, so
    // one object serves one transfer.
    std::size_t lido = 0;

    void Copia(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* buffer, std::int32_t* fim)
    {
        *retorno = 0;
        *ret_erro = 0;
        *fim = 0;
        // Clearing the whole buffer first puts a NUL after the text: at most 1019 bytes are copied
        // into its 1020, so a full chunk is terminated too.
        std::memset(buffer, 0, sizeof *buffer);
        if (!existe) {
            *retorno = 2;
            *ret_erro = erroAbertura;
            // The end flag is still 0 here, so a reader has to look at the return code before it
            // waits for the end.
            return;
        }
        // lido never passes the size of the text, so the subtraction cannot wrap. A text of 2038
        // bytes gives 1019, 1019 and then 0.
        const std::size_t n = std::min<std::size_t>(1019, texto.size() - lido);
        std::memcpy(buffer, texto.data() + lido, n);
        lido += n;
        if (n < 1019) {
            *fim = 1;
            // The file is gone once its end was delivered, and a later call gets return 2. Tests
            // also read this flag to learn whether the client drained the file.
            existe = false;
            *retorno = retornoNoFim;
        }
    }
};

// Every interface method does its own work first and then returns through Registra, which logs the
// name and chooses the result. A call told to fail has therefore already filled its outputs and
// used up its chunk, so the client must test the HRESULT before it looks at them.
class GeradorSimulado final : public qk::com::ComObject<GeradorSimulado, IZTCPGerador> {
public:
    // Names in order of arrival. The map transfer is logged under a name of its own, so counts of
    // the report's chunks leave it out.
    std::vector<std::string> chamadas;
    // Any value other than S_OK makes ImprimirRelatorio leave the printed flag untouched and the
    // message empty.
    HRESULT resultadoImpressao = S_OK;
    // Handed to the client as the printed flag. It is independent of mensagem, so a printed report
    // can still carry a warning.
    std::int32_t impresso = 1;
    std::string mensagem;
    ArquivoSimulado relatorio, mapa, erros;
    // Faults of a broken server.
    std::string falhaEm;             // this method fails with E_FAIL
    // Applies to the report and the map alike, because it is tested before the mapping flag. The
    // two files are then not consulted.
    bool trechosVaziosSemFim = false;
    // Applies to the report only; the map is still streamed from its own file.
    bool trechoSemNul = false;

    // What the server received.
    DEF_PARAMETROS_DIALOGO parametros{};
    DEF_RELATORIOS pedidoRelatorio{};
    DCP_REL_PARAMETROS filtro{};
    // The numbers are copied out of the client's array during the call, so that a test can compare
    // them after the request is over.
    std::vector<std::uint32_t> especies;
    std::vector<std::uint32_t> ponteiros3;

    HRESULT ImprimirRelatorio(DEF_PARAMETROS_DIALOGO* rParam, DEF_RELATORIOS* rRelato, std::int32_t* ok,
                              char* sMsgErro) override
    {
        parametros = *rParam;
        pedidoRelatorio = *rRelato;
        std::memset(sMsgErro, 0, 256);
        // The flag and the message are written only for a call that succeeds. With falhaEm set to
        // this method they are written as well, and E_FAIL is returned all the same.
        if (resultadoImpressao == S_OK) {
            *ok = impresso;
            // Cuts a longer message at 255 characters and keeps the closing NUL inside the 256
            // bytes that were cleared above.
            std::snprintf(sMsgErro, 256, "%s", mensagem.c_str());
        }
        return Registra("ImprimirRelatorio", resultadoImpressao);
    }
    HRESULT CopiaArquivoImpresso(std::int16_t* r, std::uint32_t* e, strBuffer* b, std::int32_t* f,
                                 std::int32_t lMapeamento) override
    {
        // Every call succeeds, brings no text and does not announce the end. A client that loops
        // until the end flag is set would never leave the loop.
        if (trechosVaziosSemFim) {
            *r = 0;
            *e = 0;
            *f = 0;
            std::memset(b, 0, sizeof *b);
        } else if (trechoSemNul && lMapeamento == 0) {
            // The end flag is set together with this full buffer, so the transfer is one call. The
            // text has no terminator, and its length can come only from the size of the buffer.
            std::memset(b, 'x', sizeof *b);   // 1020 bytes and no NUL
            *r = 0;
            *e = 0;
            *f = 1;
        } else {
            (lMapeamento == 0 ? relatorio : mapa).Copia(r, e, b, f);
        }
        return Registra(lMapeamento == 0 ? "CopiaArquivoImpresso" : "CopiaArquivoImpresso(mapa)");
    }
    HRESULT CopiaArqDeErroDoRlto(std::int16_t* r, std::uint32_t* e, strBuffer* b, std::int32_t* f) override
    {
        erros.Copia(r, e, b, f);
        return Registra("CopiaArqDeErroDoRlto");
    }
    HRESULT Inicializa() override { return Registra("Inicializa"); }
    HRESULT Finaliza() override { return Registra("Finaliza"); }
    HRESULT PassaFiliais(DEF_FILIAIS_ATIVAS*) override { return Registra("PassaFiliais"); }
    HRESULT PassaListaDeCampoSolicitados(std::int16_t, strTexto*) override
    {
        return Registra("PassaListaDeCampoSolicitados");
    }
    HRESULT PassaDadosInformados(DEF_DADOS_INFORMADOS*) override { return Registra("PassaDadosInformados"); }
    HRESULT SetParamFiltroBens(DCP_REL_PARAMETROS* rParam) override
    {
        filtro = *rParam;
        return Registra("SetParamFiltroBens");
    }
    HRESULT SetParametrosPesquisa(DCP_REL_PESQUISA*) override { return Registra("SetParametrosPesquisa"); }
    HRESULT SetRegistroConta(std::uint32_t, DCP_REL_REGISTRO_CONTA*) override { return Registra("SetRegistroConta"); }
    HRESULT SetRegistroPosicoes(std::uint32_t, _RegPosicao*) override { return Registra("SetRegistroPosicoes"); }
    HRESULT SetRegistroGerencial(std::uint32_t, DCP_REL_REGISTRO_CONTA*) override
    {
        return Registra("SetRegistroGerencial");
    }
    HRESULT SetRegistroPosicoesGerencial(std::uint32_t, _RegPosicao*) override
    {
        return Registra("SetRegistroPosicoesGerencial");
    }
    HRESULT SetPosicoesEspecies(std::uint32_t n, _RegPosicao* p) override
    {
        // A second call replaces the list instead of adding to it; the order given by the client
        // is kept.
        especies.clear();
        for (std::uint32_t i = 0; i < n; ++i)
            especies.push_back(p[i].nPosicao);
        return Registra("SetPosicoesEspecies");
    }
    HRESULT SetRegistroPosicoesBens(std::uint32_t, _RegPosicao*) override { return Registra("SetRegistroPosicoesBens"); }
    HRESULT ZeraPonteiros() override { return Registra("ZeraPonteiros"); }
    HRESULT SetPonteiros(std::uint8_t tipo, std::uint32_t n, std::uint32_t* ids) override
    {
        // Only the list of type 3 is kept for comparison. Lists of other types, such as the 7 used
        // by the failure tests, just leave their entry in the log.
        if (tipo == 3)
            ponteiros3.assign(ids, ids + n);
        return Registra("SetPonteiros");
    }
    // The generic file methods are not the client's.
    HRESULT AbrirArquivo(std::int16_t*, std::uint32_t*, strParArquivo, std::int32_t*) override { return Registra("x"); }
    // A call to one of these would put an "x" in the log, which breaks the comparison with the
    // expected order of calls.
    HRESULT FecharArquivo() override { return Registra("x"); }
    HRESULT ExcluirArquivo(strParArquivo, std::int32_t*) override { return Registra("x"); }
    HRESULT MontaListaArquivos(strParArquivo, char*, std::int16_t*) override { return Registra("x"); }
    HRESULT VerificaSeArquivoExiste(strParArquivo, std::int32_t*) override { return Registra("x"); }
    HRESULT BuscaListaArquivos(std::int16_t, strListaArquivos*) override { return Registra("x"); }
    HRESULT LerArquivo(strBuffer*) override { return Registra("x"); }
    HRESULT GravarArquivo(strBuffer) override { return Registra("x"); }

    // How many times a method was called.
    std::size_t Vezes(const std::string& metodo) const
    {
        // The name must match the logged one in full: "CopiaArquivoImpresso" does not count the
        // calls logged with "(mapa)".
        return static_cast<std::size_t>(std::count(chamadas.begin(), chamadas.end(), metodo));
    }

private:
    HRESULT Registra(const std::string& metodo, HRESULT hr = S_OK)
    {
        // Logged before the result is chosen, so a call that fails is also in the list, and is its
        // last entry if the client stops there.
        chamadas.push_back(metodo);
        return metodo == falhaEm ? E_FAIL : hr;
    }
};

class ExecutaPedidoTest : public ::testing::Test {
protected:
    // The smallest request the tests share. Fields are set by name and as text: "3" reaches the
    // server as the integer 3, and the company's code comes back in the message for a company out
    // of reach.
    ExecutaPedidoTest()
    {
        qk::cliente::AtribuiCampo(pedido_, "sEmpresa", "DEMO");
        qk::cliente::AtribuiCampo(pedido_, "hMetodoAcesso", "3");
        qk::cliente::AtribuiCampo(pedido_, "sNomeArquivoADR", "CP0003Especies.rel");
    }

    // Runs the request and gathers what arrives in recebido_ and mapaRecebido_. Both destinations
    // append, so a second run in the same test would join its text to the first. Returning true
    // lets the transfer go on.
    qk::cliente::ResultadoPedido Executa(bool comMapa = false)
    {
        const qk::cliente::Destino destino = [this](std::string_view t) {
            recebido_.append(t);
            return true;
        };
        const qk::cliente::Destino destinoMapa = [this](std::string_view t) {
            mapaRecebido_.append(t);
            return true;
        };
        // A null map destination is how a request says that it wants no map. The destinations are
        // locals and live until the call returns.
        return ExecutaPedido(*servidor_, pedido_, destino, comMapa ? &destinoMapa : nullptr);
    }

    // Held as the concrete class, so that a test can script the answers before the request and
    // read the log after it.
    qk::com::ComPtr<GeradorSimulado> servidor_ = qk::com::MakeComObject<GeradorSimulado>();
    PedidoRelatorio pedido_;
    std::string recebido_;
    std::string mapaRecebido_;
};

TEST_F(ExecutaPedidoTest, ChamaOsMetodosNaOrdemDoServidorEPassaOsRegistros)
{
    // Deliberately not in ascending order: the server must receive 103 and then 101, which would
    // show a client that sorted the list.
    qk::cliente::AtribuiCampo(pedido_, "SetPosicoesEspecies", "103,101");
    qk::cliente::AtribuiCampo(pedido_, "SetPonteiros.3", "10,11");
    qk::cliente::AtribuiCampo(pedido_, "cabeca", "Espécies");
    servidor_->relatorio.texto = "linha 1\nlinha 2\n";

    const auto resultado = Executa();
    EXPECT_EQ(resultado.situacao, Situacao::Impresso);
    EXPECT_EQ(recebido_, "linha 1\nlinha 2\n");
    // The steps for which the request gives no values, such as PassaFiliais, are called all the
    // same. ZeraPonteiros has to come before SetPonteiros, and the records before the printing.
    // Each file is short enough for one call.
    const std::vector<std::string> esperado = {
        "Inicializa", "PassaFiliais", "PassaListaDeCampoSolicitados", "PassaDadosInformados", "SetParamFiltroBens",
        "SetParametrosPesquisa", "SetRegistroConta", "SetRegistroPosicoes", "SetRegistroGerencial",
        "SetRegistroPosicoesGerencial", "SetPosicoesEspecies", "SetRegistroPosicoesBens", "ZeraPonteiros",
        "SetPonteiros", "ImprimirRelatorio", "CopiaArquivoImpresso", "CopiaArqDeErroDoRlto", "Finaliza"};
    EXPECT_EQ(servidor_->chamadas, esperado);
    EXPECT_STREQ(servidor_->parametros.sEmpresa, "DEMO");
    EXPECT_EQ(servidor_->pedidoRelatorio.hMetodoAcesso, 3);
    EXPECT_STREQ(servidor_->pedidoRelatorio.sNomeArquivoADR, "CP0003Especies.rel");
    // The header must arrive with the same bytes that were given to AtribuiCampo; the cast only
    // lets them be compared as a C string.
    EXPECT_STREQ(reinterpret_cast<const char*>(servidor_->filtro.cabeca), "Espécies");
    EXPECT_EQ(servidor_->especies, (std::vector<std::uint32_t>{103, 101}));
    EXPECT_EQ(servidor_->ponteiros3, (std::vector<std::uint32_t>{10, 11}));
}

class TamanhoDoRelatorio : public ExecutaPedidoTest, public ::testing::WithParamInterface<std::size_t> {};

// Chunks of 1019 bytes put together again, whatever the size (a file of exactly 1019 bytes
// ends with an empty chunk).
TEST_P(TamanhoDoRelatorio, RecebeOArquivoInteiro)
{
    std::string texto;
    // The letters repeat every 26 bytes and 1019 leaves a remainder of 5, so the second chunk
    // starts with 'f' and not 'a'. A chunk lost, repeated or out of place therefore changes the
    // text.
    for (std::size_t i = 0; i < GetParam(); ++i)
        texto.push_back(i % 80 == 79 ? '\n' : static_cast<char>('a' + i % 26));
    servidor_->relatorio.texto = texto;
    EXPECT_EQ(Executa().situacao, Situacao::Impresso);
    EXPECT_EQ(recebido_, texto);
    // One call per full chunk plus the short one that ends the file: 1018 bytes take 1 call, 1019
    // take 2, 2038 take 3 and 10000 take 10.
    EXPECT_EQ(servidor_->Vezes("CopiaArquivoImpresso"), GetParam() / 1019 + 1);
}

// Sizes on both sides of one full chunk, exactly two chunks, an empty file and a longer one.
INSTANTIATE_TEST_SUITE_P(Bytes, TamanhoDoRelatorio, ::testing::Values(0, 1, 1018, 1019, 1020, 2038, 10000));

TEST_F(ExecutaPedidoTest, MapaEDepoisORelatorioDeErros)
{
    servidor_->relatorio.texto = "relatório\n";
    servidor_->mapa.texto = "mapa\n";
    servidor_->erros.texto = "Conta não encontrada\n";
    const auto resultado = Executa(true);
    EXPECT_EQ(resultado.situacao, Situacao::Impresso);
    EXPECT_EQ(mapaRecebido_, "mapa\n");
    EXPECT_EQ(resultado.relatorioErros, "Conta não encontrada\n");
    // The tail of the log shows that the map is fetched after the report and before the error
    // report. It needs a log of at least four calls.
    const std::vector<std::string> fim(servidor_->chamadas.end() - 4, servidor_->chamadas.end());
    EXPECT_EQ(fim, (std::vector<std::string>{"CopiaArquivoImpresso", "CopiaArquivoImpresso(mapa)",
                                             "CopiaArqDeErroDoRlto", "Finaliza"}));
}

TEST_F(ExecutaPedidoTest, EmpresaInacessivelNaoBuscaArquivos)
{
    // This result of the printing has a meaning of its own: the client gives a message naming the
    // company and still calls Finaliza, whereas after E_FAIL it makes no further call.
    servidor_->resultadoImpressao = qk::cliente::kEmpresaInacessivel;
    const auto resultado = Executa();
    EXPECT_EQ(resultado.situacao, Situacao::EmpresaInacessivel);
    EXPECT_EQ(resultado.mensagem,
              "A empresa DEMO não é conhecida ou o servidor da empresa e das filiais não pôde ser acessado.");
    EXPECT_EQ(servidor_->Vezes("CopiaArquivoImpresso"), 0u);
    EXPECT_EQ(servidor_->chamadas.back(), "Finaliza");
}

TEST_F(ExecutaPedidoTest, NaoImpressoTrazAMensagemEEsvaziaOsArquivosDoServidor)
{
    servidor_->impresso = 0;
    servidor_->mensagem = "Problemas na interpretação do relatório.\n\nCódigo de variável não encontrada\n9999";
    // Half a report is waiting on the server. The client has to read it to its end, which removes
    // it there, without passing a byte to the destination.
    servidor_->relatorio.texto = "meio relatório";
    servidor_->erros.texto = "erro\n";
    const auto resultado = Executa();
    EXPECT_EQ(resultado.situacao, Situacao::NaoImpresso);
    EXPECT_EQ(resultado.mensagem, servidor_->mensagem);
    EXPECT_EQ(recebido_, "");   // a report that was not printed is not shown
    EXPECT_FALSE(servidor_->relatorio.existe);
    EXPECT_EQ(resultado.relatorioErros, "erro\n");
    EXPECT_EQ(servidor_->chamadas.back(), "Finaliza");
}

TEST_F(ExecutaPedidoTest, ImpressoComAvisoESemRelatorioDeErros)
{
    // The message alone does not make the request fail; the printed flag decides, and the warning
    // is passed on in the result.
    servidor_->mensagem = "Conta da Adm Plano Patrimonial não encontrado !";
    servidor_->relatorio.texto = "ok\n";
    // An absent error report counts as nothing to tell: the text stays empty and the situation
    // stays Impresso.
    servidor_->erros.existe = false;
    const auto resultado = Executa();
    EXPECT_EQ(resultado.situacao, Situacao::Impresso);
    EXPECT_EQ(resultado.mensagem, servidor_->mensagem);
    EXPECT_EQ(resultado.relatorioErros, "");
}

TEST_F(ExecutaPedidoTest, ArquivoQueNaoPodeSerApagadoAindaEntregaOTexto)
{
    servidor_->relatorio.texto = "texto\n";
    // The 4 arrives with the only chunk, so the client must use the buffer before it gives up on a
    // nonzero return.
    servidor_->relatorio.retornoNoFim = 4;
    EXPECT_EQ(Executa().situacao, Situacao::Impresso);
    EXPECT_EQ(recebido_, "texto\n");
}

// A report that printed and left no file (it prints nothing): no text, the error report
// still fetched, the request ended; no map is asked for.
TEST_F(ExecutaPedidoTest, RelatorioImpressoQueNaoExisteNoServidor)
{
    servidor_->relatorio.existe = false;
    servidor_->erros.texto = "aviso\n";
    const auto resultado = Executa(true);
    EXPECT_EQ(resultado.situacao, Situacao::ImpressoSemArquivo);
    EXPECT_EQ(resultado.mensagem, servidor_->mensagem);
    EXPECT_EQ(recebido_, "");
    EXPECT_EQ(resultado.relatorioErros, "aviso\n");
    EXPECT_EQ(servidor_->Vezes("CopiaArquivoImpresso"), 1u) << "the map is not asked for";
    EXPECT_EQ(servidor_->chamadas.back(), "Finaliza");
}

// A printed file that exists but cannot be opened is a failure to deliver it.
TEST_F(ExecutaPedidoTest, RelatorioImpressoQueNaoPodeSerAberto)
{
    servidor_->relatorio.existe = false;
    // The return code is 2 as for an absent file; only this system error changes the outcome from
    // ImpressoSemArquivo to FalhaComunicacao. Both numbers must appear in the message.
    servidor_->relatorio.erroAbertura = 5;
    const auto resultado = Executa();
    EXPECT_EQ(resultado.situacao, Situacao::FalhaComunicacao);
    EXPECT_NE(resultado.mensagem.find("não entregou o relatório impresso (retorno 2, erro 5"), std::string::npos)
        << resultado.mensagem;
}

// A layout that asks for no map leaves no map file: the report is printed all the same, and
// the result says there was no map; the error report and Finaliza follow.
TEST_F(ExecutaPedidoTest, MapaPedidoQueNaoExiste)
{
    servidor_->relatorio.texto = "ok\n";
    servidor_->mapa.existe = false;
    servidor_->erros.texto = "aviso\n";
    const auto resultado = Executa(true);
    EXPECT_EQ(resultado.situacao, Situacao::Impresso);
    // Situacao stays Impresso, so this flag is the way for the caller to learn that the map it
    // asked for did not come.
    EXPECT_TRUE(resultado.semMapa);
    EXPECT_TRUE(resultado.relatorioRecebido);
    EXPECT_EQ(recebido_, "ok\n");
    EXPECT_EQ(mapaRecebido_, "");
    EXPECT_EQ(resultado.relatorioErros, "aviso\n");
    EXPECT_EQ(servidor_->chamadas.back(), "Finaliza");
}

// A map file that exists and cannot be had is a failure to deliver it; the report received
// before it is said to be whole, so that the caller keeps it.
TEST_F(ExecutaPedidoTest, MapaQueNaoPodeSerAbertoAindaDeixaORelatorioRecebido)
{
    servidor_->relatorio.texto = "ok\n";
    servidor_->mapa.existe = false;
    servidor_->mapa.erroAbertura = 5;
    const auto resultado = Executa(true);
    EXPECT_EQ(resultado.situacao, Situacao::FalhaComunicacao);
    EXPECT_NE(resultado.mensagem.find("não entregou o arquivo de mapa (retorno 2, erro 5"), std::string::npos)
        << resultado.mensagem;
    // semMapa is kept for a map that does not exist; here there is one that could not be
    // delivered, and the situation tells it.
    EXPECT_FALSE(resultado.semMapa);
    EXPECT_TRUE(resultado.relatorioRecebido);
    EXPECT_EQ(recebido_, "ok\n");
}

TEST_F(ExecutaPedidoTest, TrechosVaziosSemFimNaoPrendemOCliente)
{
    servidor_->trechosVaziosSemFim = true;
    const auto resultado = Executa();
    EXPECT_EQ(resultado.situacao, Situacao::FalhaComunicacao);
    // The first chunk that is empty and not the last is already taken as a failure, without
    // another try.
    EXPECT_EQ(servidor_->Vezes("CopiaArquivoImpresso"), 1u);
}

TEST_F(ExecutaPedidoTest, TrechoSemNulTemNoMaximo1020Bytes)
{
    servidor_->trechoSemNul = true;
    EXPECT_EQ(Executa().situacao, Situacao::Impresso);
    // All 1020 bytes count as text. Reading up to a NUL without the limit of the buffer would run
    // past its end.
    EXPECT_EQ(recebido_, std::string(1020, 'x'));
}

TEST_F(ExecutaPedidoTest, DestinoQueRecusaParaATransferencia)
{
    // Five calls would be needed for 5000 bytes. The refusal of the first chunk must leave the
    // other four unasked.
    servidor_->relatorio.texto = std::string(5000, 'a');
    const qk::cliente::Destino recusa = [](std::string_view) { return false; };
    const auto resultado = ExecutaPedido(*servidor_, pedido_, recusa);
    EXPECT_EQ(resultado.situacao, Situacao::FalhaDestino);
    EXPECT_EQ(servidor_->Vezes("CopiaArquivoImpresso"), 1u);
}

class ChamadaQueFalha : public ExecutaPedidoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ChamadaQueFalha, FalhaDeComunicacaoComOResultado)
{
    // Gives the SetPonteiros case a list to hand over, so that the call which has to fail takes
    // place.
    qk::cliente::AtribuiCampo(pedido_, "SetPonteiros.7", "1");
    servidor_->falhaEm = GetParam();
    servidor_->relatorio.texto = "ok\n";
    const auto resultado = Executa();
    EXPECT_EQ(resultado.situacao, Situacao::FalhaComunicacao);
    EXPECT_EQ(resultado.hr, E_FAIL);
    // The text of E_FAIL in hexadecimal: the message must carry the HRESULT of the call that
    // failed.
    EXPECT_NE(resultado.mensagem.find("0x80004005"), std::string::npos) << resultado.mensagem;
    // Nothing follows the failed call, not even Finaliza.
    EXPECT_EQ(servidor_->chamadas.back(), GetParam());
}

// These names must be spelled as Registra logs them, since a name that matches no call makes
// nothing fail. They run from the first call to the error report, whose failure counts even though
// the report has already arrived.
INSTANTIATE_TEST_SUITE_P(Metodos, ChamadaQueFalha,
                         ::testing::Values("Inicializa", "SetParamFiltroBens", "SetPonteiros", "ImprimirRelatorio",
                                           "CopiaArquivoImpresso", "CopiaArqDeErroDoRlto"));

}   // namespace
