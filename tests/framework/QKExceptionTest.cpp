/*
 * Checks how an exception gets its text from a code or from the caller, shows it in a box and
 * becomes an HRESULT. The fixture tests write a small message file with Arquivo, build an
 * exception on a code and product, and compare its text or the boxes collected in caixas_. Files
 * and boxes stay in the fixture, so an earlier step changes what a later one sees. The last part
 * throws a table of types and translates whatever is in flight inside the handler.
 */
#include "framework/QKException.h"
#include "framework/QKExceptionEx.h"
#include "framework/QKProduct.h"

#include "MensagensTeste.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// The exceptions load their texts from the message file of a test folder.
class QKExceptionMensagens : public qk::test::Mensagens {};

TEST_F(QKExceptionMensagens, ExceptionLoadsItsTextOnceFound)
{
    // The number at the start of a line is the message code, so 00000100 answers code 100.
    Arquivo("QKCPMens.txt", "00000100Texto cem\n");
    CQKException doArquivo(100, kProdutoPatrimonial, 0);
    EXPECT_EQ(doArquivo.GetCode(), 100);
    EXPECT_EQ(doArquivo.GetMessage(), "Texto cem");
    Arquivo("QKCPMens.txt", "00000100Outro texto\n");
    EXPECT_EQ(doArquivo.GetMessage(), "Texto cem");   // kept

    // Code 101 is not in the file yet. An empty result must not be kept, or the text added below
    // would stay invisible to this object.
    CQKException ausente(101, kProdutoPatrimonial, 0);
    EXPECT_EQ(ausente.GetMessage(), "");
    Arquivo("QKCPMens.txt", "00000101Agora existe\n");
    EXPECT_EQ(ausente.GetMessage(), "Agora existe");   // tried again

    CQKException doTexto("Texto dado", kProdutoPatrimonial, 3);
    EXPECT_EQ(doTexto.GetCode(), 0);
    EXPECT_EQ(doTexto.GetOsError(), 3u);
    EXPECT_EQ(doTexto.GetProduct(), kProdutoPatrimonial);
    EXPECT_EQ(doTexto.GetMessage(), "Texto dado");
    // The cast selects the constructor that takes a text; a null text still gives code 0.
    EXPECT_EQ(CQKException(static_cast<LPCSTR>(nullptr), 1).GetCode(), 0);
    EXPECT_TRUE(caixas_.empty());
}

// The size counts the terminator: 10 leaves room for nine characters, 14 is an exact fit for the
// 13-character text, and 1 holds just the terminator.
TEST_F(QKExceptionMensagens, GetErrorMessageCopiesWhatTheBufferHolds)
{
    CQKException excecao("0123456789abc", kProdutoPatrimonial);
    const struct {
        UINT tamanho;
        const char* copiado;
    } casos[] = {{10, "012345678"}, {14, "0123456789abc"}, {64, "0123456789abc"}, {1, ""}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tamanho);
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        UINT contexto = 77;
        EXPECT_TRUE(excecao.GetErrorMessage(buffer, caso.tamanho, &contexto));
        EXPECT_STREQ(buffer, caso.copiado);
        EXPECT_EQ(contexto, 77u);
        // With size 64 this index would lie outside the array.
        if (caso.tamanho < sizeof buffer) {
            EXPECT_EQ(buffer[caso.tamanho], 'x');
        }
    }
    // The file exists but has no line for code 5: the call fails, yet still empties the buffer.
    Arquivo("QKCPMens.txt", "");
    CQKException semTexto(5, kProdutoPatrimonial);
    char buffer[8] = "lixo";
    EXPECT_FALSE(semTexto.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(semTexto.GetErrorMessage(nullptr, 8));
}

// A style that brings an icon keeps it; otherwise MB_ICONEXCLAMATION is added and the buttons
// stay. A system error with a known text adds a second line, while 99999 has none and adds
// nothing. A code without a message falls back to a fixed sentence that includes the code.
TEST_F(QKExceptionMensagens, ReportErrorBoxesTheTextWithAnIconUnderTheProductsName)
{
    Arquivo("QKCPMens.txt", "00000200Não gravou\n");
    const struct {
        const char* descricao;
        LONG codigo;
        int produto;
        DWORD erroSO;
        UINT estilo;
        const char* titulo;
        const char* texto;
        UINT estiloMostrado;
    } casos[] = {
        {"plain", 200, 15, 0, MB_OK, "ZT Patrimonial", "Não gravou", MB_OK | MB_ICONEXCLAMATION},
        {"hand icon kept", 200, 15, 0, MB_ICONHAND, "ZT Patrimonial", "Não gravou", MB_ICONHAND},
        {"question kept", 200, 15, 0, MB_YESNO | MB_ICONQUESTION, "ZT Patrimonial", "Não gravou",
         MB_YESNO | MB_ICONQUESTION},
        {"asterisk kept", 200, 15, 0, MB_ICONASTERISK, "ZT Patrimonial", "Não gravou", MB_ICONASTERISK},
        {"buttons keep", 200, 15, 0, MB_OKCANCEL, "ZT Patrimonial", "Não gravou", MB_OKCANCEL | MB_ICONEXCLAMATION},
        {"system text", 200, 15, 5, MB_OK, "ZT Patrimonial", "Não gravou\nErro do SO: 5 - Acesso negado.\r\n",
         MB_ICONEXCLAMATION},
        {"no system text", 200, 15, 99999, MB_OK, "ZT Patrimonial", "Não gravou", MB_ICONEXCLAMATION},
        {"unknown message", 201, 15, 0, MB_OK, "ZT Patrimonial", "Erro desconhecido encontrado. Código (201)",
         MB_ICONEXCLAMATION},
        {"other product", 1, 6, 0, MB_OK, "ZT Fiscal", "Erro desconhecido encontrado. Código (1)",
         MB_ICONEXCLAMATION},
        {"no product", 1, 0, 0, MB_OK, "", "Erro desconhecido encontrado. Código (1)", MB_ICONEXCLAMATION},
    };
    // Empty files are enough for products 6 and 0 to find no text. A missing file would raise its
    // own box first, and the count of one below would fail.
    Arquivo("QKEFMens.txt", "");
    Arquivo("QKMens.txt", "");
    resposta_ = IDCANCEL;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        caixas_.clear();
        CQKException excecao(caso.codigo, caso.produto, caso.erroSO);
        EXPECT_EQ(excecao.ReportError(caso.estilo), IDCANCEL);
        ASSERT_EQ(caixas_.size(), 1u);
        EXPECT_EQ(caixas_[0].titulo, caso.titulo);
        EXPECT_EQ(caixas_[0].texto, caso.texto);
        EXPECT_EQ(caixas_[0].estilo, caso.estiloMostrado);
    }
}

TEST_F(QKExceptionMensagens, ExceptionWithoutTextAfterAMissingFileReportsUnknown)
{
    // No message file was written in this test, so the lookup itself raises a box before the
    // report shows its own.
    CQKException excecao(42, kProdutoPatrimonial);
    excecao.ReportError();
    ASSERT_EQ(caixas_.size(), 2u);   // the missing file, then the exception
    EXPECT_EQ(caixas_[0].titulo, "Erro");
    EXPECT_EQ(caixas_[1].texto, "Erro desconhecido encontrado. Código (42)");
}

TEST(QKException, RuntimeClassAndDeletion)
{
    // Held through the base class, so the answers below come from the object's real type. It must
    // come from new, because Delete frees it.
    CException* excecao = new CQKException("x", 1);
    const CRuntimeClass* classe = excecao->GetRuntimeClass();
    EXPECT_STREQ(classe->m_lpszClassName, "CQKException");
    // 0xFFFF is the schema MFC gives to classes that are dynamic but not serializable.
    EXPECT_EQ(classe->m_wSchema, 0xFFFFu);
    EXPECT_EQ(classe->m_pBaseClass, RUNTIME_CLASS(CException));
    EXPECT_TRUE(excecao->IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_TRUE(excecao->IsKindOf(RUNTIME_CLASS(CQKException)));
    EXPECT_FALSE(excecao->IsKindOf(RUNTIME_CLASS(CFileException)));
    EXPECT_TRUE(excecao->m_bAutoDelete);
    excecao->Delete();   // freed: the sanitizer would report a leak otherwise
}

TEST(QKException, ExceptionExCarriesItsFields)
{
    const CQKExceptionEx excecao(E_FAIL, 1, -2, "um", nullptr, 3);
    EXPECT_EQ(excecao.GetCode(), E_FAIL);
    EXPECT_EQ(excecao.GetValue1(), 1);
    EXPECT_EQ(excecao.GetValue2(), -2);
    EXPECT_EQ(excecao.GetText1(), "um");
    EXPECT_EQ(excecao.GetText2(), "");
    EXPECT_EQ(excecao.GetValue3(), 3);
}

// ---- QKExceptionToHResult ----

struct CasoHResult {
    const char* descricao;
    void (*lanca)();
    HRESULT esperado;
};

// The type as thrown picks the result. An osError of 5 ends up in the low part as 0x80040005,
// while file error 2 becomes 0x80070002. A LONG and an HRESULT are the same type and pass through,
// but a short is not converted when caught, so it shares the last code with the double and the
// text.
const CasoHResult kCasosHResult[] = {
    {"_com_error", [] { throw _com_error(RPC_S_SERVER_UNAVAILABLE_HR); }, RPC_S_SERVER_UNAVAILABLE_HR},
    {"CQKExceptionEx", [] { throw CQKExceptionEx(MAKE_HRESULT_CODE(0x80041234u)); }, MAKE_HRESULT_CODE(0x80041234u)},
    {"CQKException with osError 5", [] { throw new CQKException(1, 15, 5); }, MAKE_HRESULT_CODE(0x80040005u)},
    {"CQKException without osError", [] { throw new CQKException(1, 15, 0); }, MAKE_HRESULT_CODE(0x8004EA61u)},
    {"CFileException", [] { throw new CFileException(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND); },
     MAKE_HRESULT_CODE(0x80070002u)},
    {"CMemoryException", [] { throw new CMemoryException; }, MAKE_HRESULT_CODE(0x8004EA62u)},
    {"CException", [] { throw new CException; }, MAKE_HRESULT_CODE(0x8004EA63u)},
    {"CException pointer to a CQKException", [] { throw static_cast<CException*>(new CQKException(1, 15, 5)); },
     MAKE_HRESULT_CODE(0x8004EA63u)},   // caught as it was thrown: a CException pointer
    {"a number", [] { throw static_cast<LONG>(-7); }, -7},
    {"an HRESULT", [] { throw E_INVALIDARG; }, E_INVALIDARG},
    {"bad_alloc", [] { throw std::bad_alloc(); }, MAKE_HRESULT_CODE(0x8004EA64u)},
    {"runtime_error", [] { throw std::runtime_error("x"); }, MAKE_HRESULT_CODE(0x8004EA65u)},
    {"a double", [] { throw 1.5; }, MAKE_HRESULT_CODE(0x8004EA66u)},
    {"a short", [] { throw static_cast<short>(3); }, MAKE_HRESULT_CODE(0x8004EA66u)},
    {"a text", [] { throw std::string("x"); }, MAKE_HRESULT_CODE(0x8004EA66u)},
};

TEST(QKException, ExceptionToHResultMapsWhatIsInFlight)
{
    for (const auto& caso : kCasosHResult) {
        SCOPED_TRACE(caso.descricao);
        // No row expects S_OK, so a row that failed to throw would be noticed.
        HRESULT resultado = S_OK;
        try {
            caso.lanca();
        } catch (CException* e) {
            // The call takes no argument and works on the exception being handled, so it has to
            // happen inside the handler. Catching by CException pointer here does not change the
            // type it sees.
            resultado = QKExceptionToHResult();
            e->Delete();   // not deleted by the translation
        } catch (...) {
            resultado = QKExceptionToHResult();
        }
        EXPECT_EQ(resultado, caso.esperado);
    }
    EXPECT_EQ(QKExceptionToHResult(), MAKE_HRESULT_CODE(0x8004EA60u));   // nothing in flight
}

}   // namespace
