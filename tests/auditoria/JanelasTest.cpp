// The audit tool's windows on the offscreen platform: the dialog's texts, tab order and
// initial states, OK and Enter keeping it open, Escape and "&Cancelar" closing it, the About
// box, the servers' failures, the progress window, the tolerance field and the application.
#include "ZTCPAuditoria/qt/AboutDlg.h"
#include "ZTCPAuditoria/qt/ProgressDlg.h"
#include "ZTCPAuditoria/qt/Valor.h"
#include "ZTCPAuditoria/qt/ZTCPAuditoriaApp.h"
#include "ZTCPAuditoria/qt/ZTCPAuditoriaDlg.h"
#include "ZTCPAuditoria/ValorTexto.h"

#include "AplicacaoQt.h"
#include "EmpresaTeste.h"
#include "platform/com/Activation.h"
#include "platform/registry/Registry.h"
#include "platform/win/Hooks.h"
#include "suite/ServidorSuite.h"
#include "tests/support/ProgramasServidores.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace qk::test {
namespace {

// Each test runs on a test company with message boxes replaced by a recorder, so a box cannot
// block the run and its text and style can be checked afterwards. Windows are driven by synthetic
// keys, clicks and triggered actions. A modal window blocks the call that opens it, so the code
// that inspects and closes it is queued beforehand. Server failures are injected before the dialog
// is built, because its constructor already creates the servers. The percentage and tolerance
// rules are checked as tables, straight on their functions.
class Janelas : public EmpresaTeste {
protected:
    Janelas()
    {
        // Qt needs its application object before the first widget is constructed, so this call
        // comes ahead of anything a test builds.
        AplicacaoQt();
        // The lambda keeps `this` and writes into the fixture's vectors, so the hook is usable
        // only while the fixture lives.
        platform::SetMessageBoxHook([this](const std::string& titulo, const std::string& texto, UINT estilo) {
            caixas.push_back(texto);
            titulos.push_back(titulo);
            estilos.push_back(estilo);
            return IDOK;
        });
    }
    ~Janelas() override
    {
        // Injected failures are set through free functions, not held by the fixture. Left in place
        // they could hit the next test.
        suite::ClearCallFailures();
        com::ClearCreateFailures();
    }

    // Runs `quando` on the modal window that the code after it opens, then closes that window.
    static void NaJanelaModal(std::function<void(QWidget*)> quando)
    {
        // The zero timer fires on the next turn of an event loop, which is the modal window's own
        // loop. `quando` is copied because this function returns before it runs. Locals that the
        // callers capture by reference stay alive because the call opening the window blocks until
        // it closes.
        QTimer::singleShot(0, [quando] {
            // Null when no modal window came up; `quando` gets that null and must cope with it.
            QWidget* modal = QApplication::activeModalWidget();
            quando(modal);
            // Closing ends the modal loop; otherwise the call that opened the window would never
            // return.
            if (modal)
                modal->close();
        });
    }

    // Delivers the key press synchronously to the widget itself, whichever widget has the focus. A
    // press that the target ignores goes on to its parent, which is how Return in a field can
    // reach the dialog's default button.
    static void Tecla(QWidget* alvo, int tecla)
    {
        QKeyEvent pressiona(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(alvo, &pressiona);
    }

    // Members are constructed before the constructor's body runs, so the guard already exists when
    // the message box hook is set.
    HookGuard ganchos_;
    // One box adds one entry to each of the three vectors, so equal indexes describe the same box
    // as long as the vectors are cleared together.
    std::vector<std::string> caixas;
    std::vector<std::string> titulos;
    std::vector<UINT> estilos;
};

// Turns each byte into the character of the same code, so an accented letter must be a single
// Latin-1 byte in the literal. As two UTF-8 bytes it would become two characters and the
// comparison would fail.
QString L1(const char* texto)
{
    return QString::fromLatin1(texto);
}

TEST_F(Janelas, DialogTextsTabOrderAndInitialStates)
{
    CZTCPAuditoriaDlg dlg(kEmpresa, 1, 0);
    EXPECT_EQ(dlg.windowTitle(), L1("ZTCPAuditoria"));
    EXPECT_EQ(dlg.m_chkImplantacao->text(), L1("Verificar valores de implantação"));
    EXPECT_EQ(dlg.m_chkTransacoes->text(), L1("Verificar valores de Transações"));
    EXPECT_EQ(dlg.m_chkNatureza->text(), L1("Criticar Natureza do Bem X Natureza da Conta (Devedora/Credora)"));
    EXPECT_EQ(dlg.m_btnOk->text(), L1("OK"));
    EXPECT_EQ(dlg.m_btnCancelar->text(), L1("&Cancelar"));
    auto* rotulo = dlg.findChild<QLabel*>();
    ASSERT_NE(rotulo, nullptr);
    EXPECT_EQ(rotulo->text(), L1("Tolerância: "));
    EXPECT_EQ(rotulo->buddy(), dlg.m_edtTolerancia);
    EXPECT_TRUE(dlg.m_edtTolerancia->alignment() & Qt::AlignRight);

    EXPECT_FALSE(dlg.m_chkImplantacao->isChecked());
    EXPECT_FALSE(dlg.m_chkTransacoes->isChecked());
    EXPECT_FALSE(dlg.m_chkNatureza->isChecked());
    EXPECT_EQ(dlg.m_edtTolerancia->GetValorComoCurrency().int64, 0);
    EXPECT_EQ(dlg.m_edtTolerancia->text(), L1("0,00"));
    EXPECT_TRUE(dlg.m_btnOk->isDefault());
    EXPECT_TRUE(dlg.isSizeGripEnabled());

    const std::vector<QWidget*> esperado = {dlg.m_chkImplantacao, dlg.m_chkTransacoes, dlg.m_edtTolerancia,
                                            dlg.m_chkNatureza,    dlg.m_btnOk,         dlg.m_btnCancelar};
    // The focus chain is a ring that also holds widgets the Tab key skips, such as labels. The
    // walk starts at the first expected widget and passes over those without Qt::TabFocus, so `w`
    // lands where a user's Tab would. After a mismatch it goes on from the widget actually found,
    // so one misplaced field can fail several indexes.
    QWidget* w = dlg.m_chkImplantacao;
    for (std::size_t i = 1; i < esperado.size(); ++i) {
        w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
        EXPECT_EQ(w, esperado[i]) << i;
    }

    // The About action of the context menu.
    ASSERT_EQ(dlg.actions().size(), 1);
    EXPECT_EQ(dlg.actions()[0]->text(), L1("&About ZTCPAuditoria..."));
    EXPECT_EQ(dlg.contextMenuPolicy(), Qt::ActionsContextMenu);
}

TEST_F(Janelas, OkAndEnterRunTheAuditAndKeepTheDialogEscapeAndCancelEndIt)
{
    CZTCPAuditoriaDlg dlg(kEmpresa, 1, 0);
    dlg.show();
    dlg.m_btnOk->click();
    EXPECT_EQ(dlg.Execucoes(), 1);
    EXPECT_TRUE(dlg.isVisible());

    dlg.m_edtTolerancia->setFocus();
    Tecla(dlg.m_edtTolerancia, Qt::Key_Return);
    EXPECT_EQ(dlg.Execucoes(), 2) << "Enter in the tolerance field runs the audit";
    EXPECT_TRUE(dlg.isVisible());

    Tecla(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    // Escape only hid the dialog, so the same object can be shown again to try the Cancel button.
    dlg.show();
    dlg.m_btnCancelar->click();
    EXPECT_FALSE(dlg.isVisible());
    // Still the two runs from the click and from Enter: neither Escape nor Cancel starts an audit.
    EXPECT_EQ(dlg.Execucoes(), 2);
}

TEST_F(Janelas, TheAboutBox)
{
    CZTCPAuditoriaDlg dlg(kEmpresa, 1, 0);
    QString titulo, texto;
    // Queued before the action is triggered, since trigger() returns only after the box has
    // closed. A failed ASSERT_NE leaves just this lambda; the strings then stay empty and the
    // comparisons at the end fail too.
    NaJanelaModal([&](QWidget* modal) {
        ASSERT_NE(modal, nullptr);
        titulo = modal->windowTitle();
        // Looked up by object name, so another label in the box cannot be taken for the text.
        if (auto* rotulo = modal->findChild<QLabel*>(QStringLiteral("texto")))
            texto = rotulo->text();
    });
    dlg.actions()[0]->trigger();
    // In the tool's language.
    EXPECT_EQ(titulo, L1("About ZTCPAuditoria"));
    EXPECT_EQ(texto, L1("ZTCPAuditoria, Version 1.0"));
}

TEST_F(Janelas, EachServerFailingLeavesTheDialogUsable)
{
    // Listed in the order in which the servers are created, and `presentes` below must keep the
    // same order. Creation stops at the first failure: with i = 2 the first two servers are
    // present and the other four are absent, including those that were not made to fail.
    const CLSID* classes[] = {&CLSID_ServidorPropriedades, &CLSID_Bens,       &CLSID_IndicesMoeda,
                              &CLSID_Transacoes,           &CLSID_ValoresCalculados, &CLSID_PlanoPatrimonial};
    for (std::size_t i = 0; i < std::size(classes); ++i) {
        SCOPED_TRACE(i);
        // Must precede the dialog, whose constructor creates the servers.
        com::InjectCreateFailure(*classes[i], 1, REGDB_E_CLASSNOTREG);
        CZTCPAuditoriaDlg dlg(kEmpresa, 1, 0);
        CAuditoria& a = dlg.Auditoria();
        const bool presentes[] = {a.TemPropriedades(), a.TemBens(),   a.TemIndices(),
                                  a.TemTransacoes(),   a.TemValores(), a.TemConta()};
        for (std::size_t j = 0; j < std::size(presentes); ++j)
            EXPECT_EQ(presentes[j], j < i) << j;
        dlg.show();
        dlg.m_btnOk->click();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.m_chkImplantacao->isEnabled());
        com::ClearCreateFailures();
    }
}

TEST_F(Janelas, ProgressPercentageRule)
{
    struct Caso {
        std::int32_t inferior, superior, posicao;
        const char* texto;   // null: equal bounds, nothing
    };
    // The percentage is (posicao - inferior) * 100 / (superior - inferior), cut and not rounded: 1
    // to 300000 at 200000 gives 19999900 / 299999, so 66%. At 99999 of 100000 it still says 99%.
    // The last case multiplies 2147483647 by 100, which does not fit in 32 bits.
    const Caso casos[] = {
        {1, 201, 101, "50%"}, {1, 201, 201, "100%"}, {1, 201, 1, "0%"},   {1, 1, 1, nullptr},
        {0, 3, 1, "33%"},     {1, 100000, 99999, "99%"}, {1, 300000, 200000, "66%"},
        {0, 2147483647, 2147483647, "100%"},
    };
    for (const Caso& c : casos) {
        const auto texto = TextoPercentual(c.inferior, c.superior, c.posicao);
        if (c.texto)
            EXPECT_EQ(texto, std::optional<std::string>(c.texto)) << c.posicao;
        else
            EXPECT_EQ(texto, std::nullopt);
    }
}

TEST_F(Janelas, ProgressWindowDisablesItsOwnerWhileItLives)
{
    QDialog dono;
    dono.show();
    {
        CProgressDlg progresso(&dono);
        ASSERT_TRUE(progresso.Create(&dono));
        EXPECT_EQ(progresso.windowTitle(), L1("Percentual da tarefa executada"));
        EXPECT_FALSE(progresso.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(progresso.Percentual(), L1(" 0 %"));
        EXPECT_FALSE(dono.isEnabled());
        // The window disables the dialog it was given as its owner and must itself stay usable.
        EXPECT_TRUE(progresso.isEnabled());
        // Equal bounds would make the divisor of the percentage zero.
        progresso.SetRange(1, 1);
        progresso.AtualizaPercentual(1);
        EXPECT_EQ(progresso.Percentual(), L1(" 0 %")) << "equal bounds leave the text";
        progresso.SetRange(1, 100000);
        // 70000 exceeds 65535 and would become 4464 if cut to 16 bits. The text is 69999 * 100 /
        // 99999, cut to 69%.
        progresso.SetPos(70000);
        progresso.AtualizaPercentual(70000);
        EXPECT_EQ(progresso.Barra()->value(), 70000) << "no 16-bit wrap";
        EXPECT_EQ(progresso.Percentual(), L1("69%"));
        // The first call lets waiting events through.
        bool entregue = false;
        // A queued call runs only when events are processed, so the flag proves that the pump
        // below really turned the event loop.
        QMetaObject::invokeMethod(&progresso, [&] { entregue = true; }, Qt::QueuedConnection);
        progresso.BombeiaMensagens();
        EXPECT_TRUE(entregue);
    }
    EXPECT_TRUE(dono.isEnabled()) << "enabled again when the window ends";

    // The window has to remember the state it found: enabling the owner unconditionally at the end
    // would undo what someone else had disabled. The check comes after both DestroyWindow and the
    // destructor have run.
    dono.setEnabled(false);
    {
        CProgressDlg progresso(&dono);
        progresso.Create(&dono);
        progresso.DestroyWindow();
    }
    EXPECT_FALSE(dono.isEnabled()) << "an owner already disabled stays so";
}

TEST_F(Janelas, ToleranceFieldReadsExactAmounts)
{
    struct Caso {
        const char* texto;
        bool valido;
        std::int64_t valor;
    };
    // Amounts count ten-thousandths, with a comma for decimals and dots between thousands:
    // "1.234,5" is 12345000. A fifth decimal is refused, not rounded, and empty text is a valid
    // zero. The last pair is the largest 64-bit amount and the one just above it, which gives no
    // value instead of wrapping.
    const Caso casos[] = {
        {"0,0001", true, 1},           {"12", true, 120000},     {"1.234,5", true, 12345000},
        {"0,1234", true, 1234},        {"-0,5", true, -5000},    {"", true, 0},
        {"0,12345", false, 0},         {"1e3", false, 0},        {"12,3,4", false, 0},
        {"922337203685477,5807", true, INT64_MAX},               {"922337203685477,5808", false, 0},
    };
    for (const Caso& c : casos) {
        const auto valor = ValorDeTexto(c.texto);
        EXPECT_EQ(valor.has_value(), c.valido) << c.texto;
        if (valor && c.valido) {
            EXPECT_EQ(valor->int64, c.valor) << c.texto;
        }
    }
    CValor campo;
    campo.setText(L1("0,0002"));
    EXPECT_EQ(campo.GetValorComoCurrency().int64, 2);
    // A lone minus sign, as left by someone halfway through typing, reads as zero.
    campo.setText(L1("-"));
    EXPECT_EQ(campo.GetValorComoCurrency().int64, 0);
    CY dois{};
    // 25000 ten-thousandths are 2,5; the field pads the text to two decimals.
    dois.int64 = 25000;
    campo.SetValor(dois);
    EXPECT_EQ(campo.text(), L1("2,50"));
}

TEST_F(Janelas, WithoutACompanyOnlyTheMessageAndNoDialog)
{
    CZTCPAuditoriaApp app;
    // The switch letter is case-sensitive: "-eDEMO" names no company, while "-E" does in the next
    // test.
    const char* argv[] = {"ZTCPAuditoria", "-eDEMO", "-U70000", "-L3"};
    EXPECT_EQ(app.InitInstance(4, argv), FALSE);
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0], "Execute a auditoria via ZTPatrimonial");
    // 0xF0 masks the icon bits of the message box style.
    EXPECT_EQ(estilos[0] & 0xF0, 0u) << "no icon";
    EXPECT_EQ(app.m_hUsuario, 4464) << "the low 16 bits of 70000";
    EXPECT_EQ(app.m_lSecao, 3);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(Janelas, WithACompanyTheDialogRunsUntilItIsClosed)
{
    CZTCPAuditoriaApp app;
    const char* argv[] = {"ZTCPAuditoria", "-ETESTE", "-U1"};
    QString titulo;
    // If no modal window opens, the title stays empty and the comparison below reports it.
    NaJanelaModal([&](QWidget* modal) {
        if (modal)
            titulo = modal->windowTitle();
    });
    // FALSE comes back even after a normal session, because the dialog has already run to its end
    // inside the call. The return value therefore does not tell success from refusal;
    // m_codigoSaida does.
    EXPECT_EQ(app.InitInstance(3, argv), FALSE);
    EXPECT_EQ(titulo, L1("ZTCPAuditoria"));
    EXPECT_TRUE(caixas.empty());
}

// What the tool says of the company NOPE, which the registry does not know, and of SUMIDA, whose
// data folder /nao/existe is gone (Latin-1).
std::string RecusaDaEmpresa(const std::string& empresa)
{
    const std::string registro = platform::Latin1ToUtf8(qk::registry::RegistryPath());
    const std::string chave = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Empresas\\" + empresa + " do registro " +
                              registro + " (vari\xE1vel QK_REGISTRY)";
    // The registry value is written without a final slash, but the message shows the folder with
    // one.
    if (empresa == "SUMIDA")
        return "A pasta de dados da empresa SUMIDA, /nao/existe/ (valor CP da chave " + chave +
               "), n\xE3o existe. A auditoria n\xE3o foi executada.";
    return "A empresa " + empresa + " n\xE3o foi encontrada: ela \xE9 procurada no valor CP da chave " + chave +
           ". A auditoria n\xE3o foi executada.";
}

// A company the registry does not know, or whose data folder is gone: the message names it and
// where it was looked for, no window opens, and the program's exit status is 1.
TEST_F(Janelas, UnknownCompanyIsToldBeforeAnyWindowWithExitStatusOne)
{
    struct Caso {
        const char* empresa;
        std::string esperado;
    };
    const Caso casos[] = {{"NOPE", RecusaDaEmpresa("NOPE")}, {"SUMIDA", RecusaDaEmpresa("SUMIDA")}};
    // Only SUMIDA gets a key, so its lookup succeeds and the missing folder is what stops it; NOPE
    // fails at the lookup itself.
    GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\SUMIDA", "CP", "/nao/existe");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.empresa);
        // Emptied for each case, so that the count of one box and index 0 refer to this company
        // alone.
        caixas.clear();
        estilos.clear();
        CZTCPAuditoriaApp app;
        // A named string, because argv keeps a pointer into it that must stay valid through
        // InitInstance.
        const std::string chave = std::string("-E") + caso.empresa;
        const char* argv[] = {"ZTCPAuditoria", chave.c_str(), "-U1", "-L0"};
        EXPECT_EQ(app.InitInstance(4, argv), FALSE);
        EXPECT_EQ(app.m_codigoSaida, 1);
        ASSERT_EQ(caixas.size(), 1u);
        EXPECT_EQ(caixas[0], caso.esperado);
        EXPECT_EQ(estilos[0] & 0xF0, static_cast<UINT>(MB_ICONERROR));
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "no dialog";
    }
}

// The program's refusals before its window, run as a script runs it on the offscreen platform:
// the text on standard error, the box answered by itself, the program's exit status.
TEST_F(Janelas, TheProgramsRefusalsReachStandardErrorAndEndWithTheirStatus)
{
    // The program runs as a separate process, beyond the reach of the fixture's message box hook,
    // but it must find this key in the registry.
    GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\SUMIDA", "CP", "/nao/existe");
    struct Caso {
        const char* chave;
        int saida;
        std::string erros;   // Latin-1
    };
    // Starting without a company is a refusal that still ends with status 0; an unusable company
    // ends with 1.
    const Caso casos[] = {
        {"-ENOPE", 1, RecusaDaEmpresa("NOPE")},
        {"-ESUMIDA", 1, RecusaDaEmpresa("SUMIDA")},
        {"-eDEMO", 0, "Execute a auditoria via ZTPatrimonial"},
    };
    // Set before the launches, since a child process takes its environment from this one.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.chave);
        const auto erros = Pasta() / "erros.txt";
        // The limit only ends a program that waits for an answer no one gives.
        EXPECT_EQ(ExecutaPrograma(QK_ZTCPAUDITORIA, {caso.chave, "-U1", "-L0"}, std::chrono::seconds(120),
                                  {"/dev/null", erros}),
                  caso.saida);
        // The platform may say something of its own before.
        EXPECT_THAT(ReadFile(erros), testing::EndsWith(platform::Latin1ToUtf8(caso.erros + "\n")));
    }
}

// OK with no box checked runs the audit all the same: the report holds its title alone and the
// viewer opens it, with no message; the window stays open.
TEST_F(Janelas, OkWithNothingCheckedWritesTheTitleAloneAndOpensTheViewer)
{
    const auto relatorios = Pasta() / "relatorios";
    std::filesystem::create_directory(relatorios);
    GravaRegistro("SOFTWARE\\QK Sistemas", "Relatorios", relatorios.string());
    // The run reads the processing month before writing and gives no report if that read fails.
    Sql("INSERT INTO MesProcessamento (Mes) VALUES (2111)");
    CZTCPAuditoriaDlg dlg(kEmpresa, 1, 0);
    std::vector<std::string> visualizador;
    // Replaces the start of the external editor with a record of the call.
    dlg.Execucao().DefineVisualizador([&](const std::string& programa, const std::vector<std::string>& argumentos) {
        // Just the file name is compared, because this test sets no installation folder in the
        // registry.
        visualizador.push_back(std::filesystem::path(programa).filename().string());
        visualizador.insert(visualizador.end(), argumentos.begin(), argumentos.end());
    });
    dlg.show();
    dlg.m_btnOk->click();
    EXPECT_TRUE(caixas.empty()) << (caixas.empty() ? "" : caixas[0]);
    EXPECT_EQ(ReadFile(relatorios / "relAuditBens.txt"),
              "\t\t    Relat\xF3rio de Auditoria - ZTPatrimonial    \r\n\r\n\r\n");
    const std::vector<std::string> esperado = {"ZTEditor.exe", "-f", (relatorios / "relAuditBens.txt").string()};
    EXPECT_EQ(visualizador, esperado);
    EXPECT_TRUE(dlg.isVisible());
    // The progress window disables its owner while it lives, so this also shows that the dialog
    // was given back to the user.
    EXPECT_TRUE(dlg.isEnabled());
}

}   // namespace
}   // namespace qk::test
