/*
 * Pins down how the MFC-style exception classes behave for code that throws and catches them:
 * run-time class information chained to CException, exceptions thrown by pointer and deleted by
 * the catcher, and a base class without text. The last test puts a message box hook in place, so a
 * report is captured as data and the hook's answer comes back as the result.
 */
#include "platform/win/Exceptions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Exceptions, RuntimeClassesChainToCException)
{
    const struct {
        const char* nome;
        const CRuntimeClass* classe;
    } casos[] = {
        {"CFileException", RUNTIME_CLASS(CFileException)},
        {"CMemoryException", RUNTIME_CLASS(CMemoryException)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_STREQ(caso.classe->m_lpszClassName, caso.nome);
        EXPECT_TRUE(caso.classe->IsDerivedFrom(RUNTIME_CLASS(CException)));
        // The reverse question must fail, or IsDerivedFrom could answer TRUE for any two related
        // classes and still pass the check above.
        EXPECT_FALSE(RUNTIME_CLASS(CException)->IsDerivedFrom(caso.classe));
    }
    EXPECT_FALSE(RUNTIME_CLASS(CFileException)->IsDerivedFrom(RUNTIME_CLASS(CMemoryException)));
}

TEST(Exceptions, CaughtByPointerAndDeletedByTheCatcher)
{
    try {
        throw new CFileException(CFileException::accessDenied, 5, "/dados/arq.txt");
    } catch (CException* e) {
        ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
        const auto* arquivo = static_cast<CFileException*>(e);
        EXPECT_EQ(arquivo->m_cause, CFileException::accessDenied);
        EXPECT_EQ(arquivo->m_lOsError, 5);
        EXPECT_EQ(arquivo->m_strFileName, "/dados/arq.txt");
        e->Delete();
    }
    // An exception on the stack is not deleted by Delete.
    CMemoryException naPilha;
    // Delete must leave this object where it is: freeing a stack address is undefined, and the
    // flag is read again afterwards.
    naPilha.m_bAutoDelete = FALSE;
    naPilha.Delete();
    EXPECT_FALSE(naPilha.m_bAutoDelete);
}

TEST(Exceptions, BaseClassHasNoTextAndReportsAnEmptyBox)
{
    qk::test::HookGuard ganchos;
    std::string visto = "nada";
    qk::platform::SetMessageBoxHook([&](const std::string&, const std::string& texto, UINT) {
        visto = texto;
        return IDCANCEL;
    });
    CException excecao(FALSE);
    // Starts filled, so the empty string below proves that the buffer is written even when the
    // answer is FALSE.
    char buffer[4] = "xyz";
    EXPECT_FALSE(excecao.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(excecao.ReportError(MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(visto, "");
    EXPECT_EQ(_com_error(E_FAIL).Error(), E_FAIL);
}

}   // namespace
