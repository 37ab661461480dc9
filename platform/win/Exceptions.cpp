/*
 * Gives the exception classes run-time type records and the behaviour they share. Each record
 * points to its base's record, and IsKindOf reaches IsDerivedFrom through the virtual
 * GetRuntimeClass, so the test follows the object's actual class.
 */
#include "platform/win/Exceptions.h"

#include "platform/win/Hooks.h"

#include <vector>

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // Records are compared by address, not by name, so each class must have exactly one. A null
    // pBaseClass gives false, as the loop stops before comparing null.
    for (const CRuntimeClass* classe = this; classe; classe = classe->m_pBaseClass)
        if (classe == pBaseClass)
            return true;
    return false;
}

const CRuntimeClass CException::classCException = {"CException", sizeof(CException), 0xFFFF, nullptr};
const CRuntimeClass CFileException::classCFileException = {"CFileException", sizeof(CFileException), 0xFFFF,
                                                           &CException::classCException};
const CRuntimeClass CMemoryException::classCMemoryException = {"CMemoryException", sizeof(CMemoryException),
                                                               0xFFFF, &CException::classCException};

const CRuntimeClass COleException::classCOleException = {"COleException", sizeof(COleException), 0xFFFF,
                                                         &CException::classCException};

const CRuntimeClass* CException::GetRuntimeClass() const { return &classCException; }
const CRuntimeClass* CFileException::GetRuntimeClass() const { return &classCFileException; }
const CRuntimeClass* CMemoryException::GetRuntimeClass() const { return &classCMemoryException; }
const CRuntimeClass* COleException::GetRuntimeClass() const { return &classCOleException; }

void AfxThrowOleException(SCODE sc) { throw new COleException(sc); }

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT*)
{
    // The buffer is ended even though there is no text, so callers that ignore the result still
    // read a valid string.
    if (lpszError && nMaxError > 0)
        lpszError[0] = '\0';
    return FALSE;
}

int CException::ReportError(UINT nType, UINT)
{
    std::vector<char> texto(512, '\0');
    // The result is not checked: an exception without a text shows an empty message box.
    GetErrorMessage(texto.data(), static_cast<UINT>(texto.size()));
    return AfxMessageBox(texto.data(), nType);
}

void CException::Delete()
{
    // The object may be gone after this call, so the catcher must not touch it again. One built
    // with bAutoDelete FALSE is left to its owner.
    if (m_bAutoDelete)
        delete this;
}
