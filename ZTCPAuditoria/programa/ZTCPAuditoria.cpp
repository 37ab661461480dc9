// The audit tool ZTCPAuditoria: started by the suite with its company (E), user (U) and
// section (L) switches, e.g. "ZTCPAuditoria -EDEMO -U1 -L0".
#include "ZTCPAuditoria/qt/CaixaMensagem.h"
#include "ZTCPAuditoria/qt/ZTCPAuditoriaApp.h"
#include "platform/win/Hooks.h"
#include "suite/Servidores.h"

#include <QApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The status of a run that found no display to open its window on.
constexpr int kSemTela = 3;

QtMessageHandler g_mensagensQt = nullptr;

// While the application is made, Qt's messages are held back: they are the platform's own
// account of the display it tried (a failed connection, a plugin that could not start), which
// the tool tells in its own words when no display opens, and which are shown as they came
// when one does.
bool g_abrindoTela = false;
struct Retida {
    QtMsgType tipo;
    std::string categoria;
    QString mensagem;
};
std::vector<Retida> g_retidas;

// Qt's own notes about the session, which say nothing to the tool's user: the runtime folder
// of a session without XDG_RUNTIME_DIR (Qt takes one under /tmp by itself) and the offscreen
// platform's window hints. Standard error carries the tool's own words; every other message
// of Qt goes on as before.
bool NotaDaSessao(QtMsgType tipo, const QString& mensagem)
{
    return tipo == QtWarningMsg && (mensagem.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
                                    mensagem.startsWith(QStringLiteral("This plugin does not support propagateSizeHints")));
}

// The command line, for a run that finds no display.
int g_argc = 0;
const char* const* g_argv = nullptr;

// The value of an environment variable for the message, or empty when it is unset or empty.
std::string Variavel(const char* nome)
{
    const char* valor = std::getenv(nome);
    return valor ? valor : "";
}

// Neither display is named (and no platform): which variables are not set and which are set
// but empty, since an empty one names no display either.
std::string NenhumaTelaDefinida()
{
    std::vector<std::string> vazias, ausentes;
    for (const char* nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        (std::getenv(nome) ? vazias : ausentes).push_back(nome);
    if (vazias.empty())
        return "nem DISPLAY nem WAYLAND_DISPLAY está definida nem QT_QPA_PLATFORM";
    const auto lista = [](const std::vector<std::string>& nomes) {
        std::string texto;
        for (std::size_t i = 0; i < nomes.size(); ++i)
            texto += (i == 0 ? "" : i + 1 == nomes.size() ? " e " : ", ") + nomes[i];
        return texto;
    };
    std::string texto = lista(vazias) + (vazias.size() == 1 ? " está definida, mas vazia" : " estão definidas, mas vazias");
    if (!ausentes.empty())
        texto += ", e " + lista(ausentes) + (ausentes.size() == 1 ? " não está definida" : " não estão definidas");
    return texto;
}

// No platform could be started: what the tool needs, what it found and how to give it a
// display. The program ends here, with its own status, in place of Qt's abort.
[[noreturn]] void SemTela()
{
    // The arguments are looked at first: a run that would be refused for them ends as it would
    // with a display, the refusal on standard error.
    if (const int codigo = CZTCPAuditoriaApp::RecusaSemJanela(g_argc, g_argv); codigo >= 0) {
        std::fflush(stderr);
        ::_exit(codigo);
    }
    const std::string plataforma = Variavel("QT_QPA_PLATFORM");
    const std::string x11 = Variavel("DISPLAY");
    const std::string wayland = Variavel("WAYLAND_DISPLAY");
    std::string achado;
    if (!plataforma.empty())
        achado = "a plataforma QT_QPA_PLATFORM=" + plataforma + " não pôde ser iniciada";
    else if (x11.empty() && wayland.empty())
        achado = NenhumaTelaDefinida();
    else
        achado = "a tela " + (x11.empty() ? std::string() : "DISPLAY=" + x11) +
                 (!x11.empty() && !wayland.empty() ? " / " : "") +
                 (wayland.empty() ? std::string() : "WAYLAND_DISPLAY=" + wayland) + " não pôde ser aberta";
    const std::string texto =
        "ZTCPAuditoria precisa de uma tela para a sua janela e não encontrou nenhuma (" + achado +
        "). Rode-o numa sessão gráfica (DISPLAY ou WAYLAND_DISPLAY definida), numa tela virtual (xvfb-run "
        "ZTCPAuditoria ...) ou, sem tela, com QT_QPA_PLATFORM=offscreen (a janela não é vista e uma caixa de "
        "mensagem responde OK sozinha). A auditoria não foi executada.\n";
    const std::string utf8 = qk::platform::Latin1ToUtf8(texto);
    std::fputs(utf8.c_str(), stderr);
    std::fflush(stderr);
    ::_exit(kSemTela);
}

void FiltraMensagensQt(QtMsgType tipo, const QMessageLogContext& contexto, const QString& mensagem)
{
    if (g_abrindoTela) {
        if (tipo == QtFatalMsg)
            SemTela();
        g_retidas.push_back({tipo, contexto.category ? contexto.category : "", mensagem});
        return;
    }
    if (NotaDaSessao(tipo, mensagem))
        return;
    if (g_mensagensQt)
        g_mensagensQt(tipo, contexto, mensagem);
}

}   // namespace

int main(int argc, char** argv)
{
    g_argc = argc;
    g_argv = argv;
    g_mensagensQt = qInstallMessageHandler(FiltraMensagensQt);
    g_abrindoTela = true;
    QApplication aplicacao(argc, argv);
    g_abrindoTela = false;
    for (const Retida& retida : std::exchange(g_retidas, {}))
        FiltraMensagensQt(retida.tipo, QMessageLogContext(nullptr, 0, nullptr, retida.categoria.c_str()),
                          retida.mensagem);
    QApplication::setApplicationName(QStringLiteral("ZTCPAuditoria"));
    // The suite's servers that the audit reads are built into this program.
    qk::suite::RegistraServidores();
    InstalaCaixasMensagemQt();
    CZTCPAuditoriaApp app;
    app.InitInstance(argc, argv);
    return app.m_codigoSaida;
}
