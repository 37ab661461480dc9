/*
 * Carries an error as a message code or a ready text, plus a product and an operating system error
 * number, and shows it in a message box. The text is looked up on first request and kept, so the
 * buffer copy and the box both draw on the same string. A separate function turns the exception
 * being handled into an HRESULT, for callers that cannot let exceptions through.
 */
#include "framework/QKException.h"

#include "framework/Arredonda.h"
#include "framework/QKExceptionEx.h"
#include "framework/QKMensagem.h"
#include "framework/QKProduct.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"

#include <cstdint>
#include <exception>
#include <new>

namespace {

// The icon flags of a message box style.
constexpr UINT kIcones[] = {MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK};

bool TemIcone(UINT estilo)
{
    for (UINT icone : kIcones)
        if ((estilo & icone) == icone)
            return true;
    return false;
}

}   // namespace

const CRuntimeClass CQKException::classCQKException = {"CQKException", sizeof(CQKException), 0xFFFF,
                                                       &CException::classCException};

CQKException::CQKException(LONG code, LONG product, DWORD osError)
    : m_code(code), m_product(product), m_osError(osError)
{
}

CQKException::CQKException(LPCSTR text, LONG product, DWORD osError)
    : m_code(0), m_product(product), m_osError(osError), m_text(text ? text : "")
{
}

const CRuntimeClass* CQKException::GetRuntimeClass() const { return &classCQKException; }

std::string CQKException::GetMessage()
{
    // An empty text means not loaded yet, so a lookup that yields nothing is repeated on the next
    // call.
    if (m_text.empty())
        m_text = QKLoadMessage(m_code, m_product);
    return m_text;
}

BOOL CQKException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT*)
{
    const std::string texto = GetMessage();
    qk::CopyFixedText(lpszError, nMaxError, texto.c_str());
    // Tells whether there is a message, not whether it fitted the buffer.
    return !texto.empty();
}

int CQKException::ReportError(UINT nType, UINT)
{
    std::string texto = qk::TextoDaMensagem(GetMessage(), m_code);
    if (m_osError != 0) {
        const std::string textoSO = QKGetSystemErrorText(m_osError);
        if (!textoSO.empty())
            texto += qk::LinhaErroSO(m_osError, textoSO);
    }
    if (!TemIcone(nType))
        nType |= MB_ICONEXCLAMATION;
    return MessageBox(nullptr, texto.c_str(), QKGetProductName(m_product), nType);
}

HRESULT QKExceptionToHResult()
{
    HRESULT resultado = QK_E_SEM_EXCECAO;
    // Rethrowing with nothing in flight would end the program.
    if (!std::current_exception())
        return resultado;
    try {
        // Handler order matters: CException* would also take the derived pointers, and
        // std::exception would take bad_alloc. Objects caught by pointer are only read, not
        // deleted, here.
        throw;
    } catch (const _com_error& e) {
        resultado = e.Error();
    } catch (const CQKExceptionEx& e) {
        resultado = e.GetCode();
    } catch (CQKException* e) {
        // System error 5 gives 0x80040005 here, while a file error 5 gives 0x80070005 below.
        resultado = e && e->GetOsError() != 0 ? static_cast<HRESULT>(0x80040000u | e->GetOsError()) : QK_E_QKEXCEPTION;
    } catch (CFileException* e) {
        resultado = e ? HRESULT_FROM_WIN32(static_cast<DWORD>(e->m_lOsError)) : QK_E_CEXCEPTION;
    } catch (CMemoryException*) {
        resultado = QK_E_MEMORIA;
    } catch (CException*) {
        resultado = QK_E_CEXCEPTION;
    } catch (std::int32_t numero) {
        resultado = numero;
    } catch (const std::bad_alloc&) {
        resultado = QK_E_BAD_ALLOC;
    } catch (const std::exception&) {
        resultado = QK_E_STD_EXCEPTION;
    } catch (...) {
        resultado = QK_E_DESCONHECIDA;
    }
    return resultado;
}
