// qk-relatorio: asks the report server ZTCPGeradorS for one report, as the suite's client
// does, and writes the printed report to standard output or to a file. `qk-relatorio
// --help` tells how.
#include "platform/com/Com.h"
#include "platform/win/Hooks.h"
#include "tools/cliente/ClienteRelatorio.h"
#include "tools/cliente/PedidoRelatorio.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using qk::cliente::ErroPedido;
using qk::cliente::PedidoRelatorio;
using qk::cliente::Situacao;

// Exit statuses.
constexpr int kImpresso = 0;
constexpr int kNaoImpresso = 1;      // the server did not print the report
constexpr int kPedidoInvalido = 2;   // bad command line or request
constexpr int kFalhaServidor = 3;    // the report server could not be created, called or read
constexpr int kFalhaSaida = 4;       // the output file could not be written

constexpr const char* kAjuda = R"(Uso: qk-relatorio [opções] [ARQUIVO_PEDIDO]

Pede um relatório ao servidor de relatórios ZTCPGeradorS (iniciado pelo COM no seu próprio
processo quando ainda não está em execução) e escreve o relatório impresso na saída padrão
ou num arquivo.

O pedido vem de um arquivo de pedido e das opções (as opções valem depois do arquivo, na
ordem em que aparecem). O arquivo tem uma linha nome=valor por campo, com os nomes dos
campos dos registros do pedido (DEF_PARAMETROS_DIALOGO, DEF_RELATORIOS, DCP_REL_PARAMETROS,
DCP_REL_PESQUISA, DEF_DADOS_INFORMADOS, DEF_FILIAIS_ATIVAS); linhas vazias e linhas que
começam com # ou ; são ignoradas; um valor entre aspas duplas guarda o que está dentro delas.
Exemplo:

    sEmpresa=DEMO
    hFilial=1
    hMetodoAcesso=3
    sNomeMetodo=0003
    sNomeArquivoADR=CP0003Especies.rel
    cabeca="Espécies do patrimônio"

Opções:
  -p, --pedido ARQUIVO     arquivo de pedido (o mesmo que ARQUIVO_PEDIDO; - lê a
                           entrada padrão)
  -e, --empresa EMPRESA    empresa (sEmpresa)
  -f, --filial N           filial (hFilial)
  -u, --usuario N          usuário (hUsuario)
  -s, --secao N            seção (nSecao)
  -r, --relatorio N        número do relatório (hMetodoAcesso), de 2 a 40
  -c, --codigo CODIGO      código do relatório, até 4 caracteres (sNomeMetodo); entra no
                           nome dos arquivos do relatório no servidor
  -l, --layout ARQUIVO     layout do relatório na pasta de relatórios (sNomeArquivoADR)
  -D, --campo NOME=VALOR   qualquer campo do pedido (veja --campos); pode repetir
  -o, --saida ARQUIVO      grava o relatório no ARQUIVO (em Latin-1, como o servidor o
                           envia) em vez da saída padrão
      --mapa ARQUIVO       grava também o arquivo de mapa do relatório no ARQUIVO
      --erros ARQUIVO      grava o relatório de erros no ARQUIVO (sem esta opção ele vai
                           para a saída de erros quando não está vazio)
      --latin1             escreve o relatório na saída padrão em Latin-1, sem converter
                           para UTF-8
      --maquina NOME       cria o objeto no servidor de outra máquina (NOME[:porta])
      --campos             lista os campos que o pedido aceita
  -h, --help               mostra esta ajuda

Valores: números em decimal; datas como número de dia ou mês, dd/mm/aaaa (número de dia)
ou mm/aaaa (número de mês), de 1927 a 2026; valores em reais com vírgula (1234,56); listas
de números separados por vírgulas (FiliaisAtivas=1,2, SetPosicoesEspecies=3,1,2,
SetPonteiros.3=10,11). Um campo que existe em dois registros é escrito com o registro:
DCP_REL_PESQUISA.adicao.

O registro vem do arquivo indicado por QK_REGISTRY; o servidor ZTCPGeradorS precisa estar
registrado nele (ZTCPGeradorS -RegServer).

Saída: 0 relatório impresso; 1 o servidor não imprimiu o relatório (a mensagem dele vai
para a saída de erros) ou a empresa não é conhecida; 2 pedido inválido; 3 falha ao criar
ou chamar o servidor de relatórios ou ao receber os arquivos dele; 4 o arquivo de saída
não pôde ser gravado.
)";

// Texts of the program are Latin-1; the terminal reads UTF-8.
void Mostra(FILE* saida, const std::string& latin1)
{
    std::string texto = qk::platform::Latin1ToUtf8(latin1);
    if (!texto.empty() && texto.back() != '\n')
        texto += '\n';
    std::fputs(texto.c_str(), saida);
}

void Erro(const std::string& latin1)
{
    Mostra(stderr, "qk-relatorio: " + latin1);
}

struct Opcoes {
    std::optional<std::string> pedido;
    std::vector<std::pair<std::string, std::string>> campos;   // in command-line order
    std::optional<std::string> saida;
    std::optional<std::string> mapa;
    std::optional<std::string> erros;
    std::string maquina;
    bool latin1 = false;
    bool ajuda = false;
    bool listaCampos = false;
};

// The options of the command line. Throws ErroPedido for an unknown option or a missing value.
Opcoes LeOpcoes(int argc, char** argv)
{
    struct Atalho {
        const char* curta;
        const char* longa;
        const char* campo;   // the request field it sets, or null
    };
    static constexpr Atalho kAtalhos[] = {
        {"-e", "--empresa", "sEmpresa"},     {"-f", "--filial", "hFilial"},
        {"-u", "--usuario", "hUsuario"},     {"-s", "--secao", "nSecao"},
        {"-r", "--relatorio", "hMetodoAcesso"}, {"-c", "--codigo", "sNomeMetodo"},
        {"-l", "--layout", "sNomeArquivoADR"}, {"-D", "--campo", nullptr},
        {"-p", "--pedido", nullptr},         {"-o", "--saida", nullptr},
        {nullptr, "--mapa", nullptr},        {nullptr, "--erros", nullptr},
        {nullptr, "--maquina", nullptr},
    };
    Opcoes opcoes;
    const auto definePedido = [&opcoes](const std::string& arquivo) {
        if (opcoes.pedido)
            throw ErroPedido("Só um arquivo de pedido pode ser dado.");
        opcoes.pedido = arquivo;
    };
    for (int i = 1; i < argc; ++i) {
        std::string argumento = argv[i];
        if (argumento == "-h" || argumento == "--help") {
            opcoes.ajuda = true;
            continue;
        }
        if (argumento == "--campos") {
            opcoes.listaCampos = true;
            continue;
        }
        if (argumento == "--latin1") {
            opcoes.latin1 = true;
            continue;
        }
        if (argumento.empty() || argumento[0] != '-' || argumento == "-") {
            definePedido(argumento);
            continue;
        }
        // "--opcao=valor" or "--opcao valor", "-x valor".
        std::optional<std::string> valor;
        if (const std::size_t igual = argumento.find('='); argumento.starts_with("--") && igual != std::string::npos) {
            valor = argumento.substr(igual + 1);
            argumento.resize(igual);
        }
        const Atalho* atalho = nullptr;
        for (const Atalho& a : kAtalhos)
            if ((a.curta && argumento == a.curta) || argumento == a.longa)
                atalho = &a;
        if (!atalho)
            throw ErroPedido("Opção desconhecida: " + argumento + " (veja --help).");
        if (!valor) {
            if (i + 1 >= argc)
                throw ErroPedido("Falta o valor da opção " + argumento + ".");
            valor = argv[++i];
        }
        const std::string longa = atalho->longa;
        if (atalho->campo) {
            opcoes.campos.emplace_back(atalho->campo, *valor);
        } else if (longa == "--campo") {
            const std::size_t igual = valor->find('=');
            if (igual == std::string::npos || igual == 0)
                throw ErroPedido("Esperado NOME=VALOR em " + argumento + " " + *valor + ".");
            opcoes.campos.emplace_back(valor->substr(0, igual), valor->substr(igual + 1));
        } else if (longa == "--pedido") {
            definePedido(*valor);
        } else if (longa == "--saida") {
            opcoes.saida = *valor;
        } else if (longa == "--mapa") {
            opcoes.mapa = *valor;
        } else if (longa == "--erros") {
            opcoes.erros = *valor;
        } else if (longa == "--maquina") {
            opcoes.maquina = *valor;
        }
    }
    return opcoes;
}

// A file written beside its final name and put in its place only when complete, so that a
// failed request leaves no half report behind.
class ArquivoSaida {
public:
    explicit ArquivoSaida(std::string nome) : nome_(std::move(nome)), temporario_(nome_ + ".parcial")
    {
        arquivo_ = std::fopen(temporario_.c_str(), "wb");
    }
    ~ArquivoSaida()
    {
        if (arquivo_)
            std::fclose(arquivo_);
        if (!concluido_)
            std::remove(temporario_.c_str());
    }
    ArquivoSaida(const ArquivoSaida&) = delete;
    ArquivoSaida& operator=(const ArquivoSaida&) = delete;

    bool Aberto() const { return arquivo_ != nullptr; }
    const std::string& Nome() const { return nome_; }
    bool Grava(std::string_view texto) { return std::fwrite(texto.data(), 1, texto.size(), arquivo_) == texto.size(); }
    bool Conclui()
    {
        const bool fechado = std::fclose(std::exchange(arquivo_, nullptr)) == 0;
        concluido_ = fechado && std::rename(temporario_.c_str(), nome_.c_str()) == 0;
        return concluido_;
    }

private:
    std::string nome_;
    std::string temporario_;
    FILE* arquivo_ = nullptr;
    bool concluido_ = false;
};

int Executa(const Opcoes& opcoes)
{
    PedidoRelatorio pedido;
    if (opcoes.pedido && *opcoes.pedido == "-")
        qk::cliente::LePedido(pedido, std::cin, "a entrada padrão");
    else if (opcoes.pedido)
        qk::cliente::LeArquivoPedido(pedido, *opcoes.pedido);
    for (const auto& [nome, valor] : opcoes.campos)
        qk::cliente::AtribuiCampo(pedido, nome, valor);
    qk::cliente::ValidaPedido(pedido);

    // The files are opened before the server is asked, so that a bad name costs no report.
    std::optional<ArquivoSaida> saida, mapa;
    for (auto [nome, arquivo] : {std::pair{&opcoes.saida, &saida}, std::pair{&opcoes.mapa, &mapa}}) {
        if (!*nome)
            continue;
        arquivo->emplace(**nome);
        if (!(*arquivo)->Aberto()) {
            Erro("Não foi possível criar o arquivo " + **nome + ".");
            return kFalhaSaida;
        }
    }

    qk::com::ComPtr<IZTCPGerador> gerador;
    if (const HRESULT hr = qk::cliente::CriaGerador(opcoes.maquina, gerador); FAILED(hr)) {
        Erro("Não foi possível criar o objeto ZTCPGerador do servidor de relatórios (" +
             qk::cliente::TextoResultado(hr) + ").");
        return kFalhaServidor;
    }

    std::string falhaGravacao;
    const qk::cliente::Destino relatorio = [&](std::string_view trecho) {
        if (saida) {
            if (!saida->Grava(trecho))
                falhaGravacao = saida->Nome();
            return falhaGravacao.empty();
        }
        const std::string texto = opcoes.latin1 ? std::string(trecho) : qk::platform::Latin1ToUtf8(std::string(trecho));
        if (std::fwrite(texto.data(), 1, texto.size(), stdout) != texto.size())
            falhaGravacao = "a saída padrão";
        return falhaGravacao.empty();
    };
    const qk::cliente::Destino destinoMapa = [&](std::string_view trecho) {
        if (!mapa->Grava(trecho))
            falhaGravacao = mapa->Nome();
        return falhaGravacao.empty();
    };
    const qk::cliente::ResultadoPedido resultado =
        qk::cliente::ExecutaPedido(*gerador, pedido, relatorio, mapa ? &destinoMapa : nullptr);
    gerador = nullptr;

    if (!resultado.relatorioErros.empty()) {
        if (opcoes.erros) {
            ArquivoSaida erros(*opcoes.erros);
            if (!erros.Aberto() || !erros.Grava(resultado.relatorioErros) || !erros.Conclui())
                Erro("Não foi possível gravar o relatório de erros em " + *opcoes.erros + ".");
        } else {
            Erro("relatório de erros:");
            Mostra(stderr, resultado.relatorioErros);
        }
    }

    switch (resultado.situacao) {
    case Situacao::Impresso:
        // A report that printed may still carry a warning of the server.
        if (!resultado.mensagem.empty())
            Mostra(stderr, resultado.mensagem);
        for (auto* arquivo : {&saida, &mapa})
            if (*arquivo && !(*arquivo)->Conclui()) {
                Erro("Não foi possível gravar o arquivo " + (*arquivo)->Nome() + ".");
                return kFalhaSaida;
            }
        if (std::fflush(stdout) != 0) {
            Erro("Não foi possível escrever na saída padrão.");
            return kFalhaSaida;
        }
        return kImpresso;
    case Situacao::NaoImpresso:
        Erro("o relatório não foi impresso.");
        Mostra(stderr, resultado.mensagem);
        return kNaoImpresso;
    case Situacao::EmpresaInacessivel:
        Erro(resultado.mensagem);
        return kNaoImpresso;
    case Situacao::FalhaDestino:
        Erro("Não foi possível gravar o relatório em " + falhaGravacao + ".");
        return kFalhaSaida;
    case Situacao::FalhaComunicacao:
        break;
    }
    Erro(resultado.mensagem);
    return kFalhaServidor;
}

}   // namespace

int main(int argc, char** argv)
{
    try {
        const Opcoes opcoes = LeOpcoes(argc, argv);
        if (opcoes.ajuda) {
            Mostra(stdout, kAjuda);
            return kImpresso;
        }
        if (opcoes.listaCampos) {
            Mostra(stdout, qk::cliente::ListaDeCampos());
            return kImpresso;
        }
        return Executa(opcoes);
    } catch (const ErroPedido& e) {
        Erro(e.what());
        return kPedidoInvalido;
    } catch (const std::exception& e) {
        Erro(std::string("erro inesperado: ") + e.what());
        return kFalhaServidor;
    }
}
