// The class library's exception classes that the system throws and catches by pointer
// (`throw new CQKException(...)`, `catch (CException* e) { ...; e->Delete(); }`), with
// their run-time class records, and the COM support's error object `_com_error`, thrown by
// value. Only what the system's code uses is here.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

class CException;

// Run-time class record of a class declared dynamic: its name, size, schema (0xFFFF when
// the class cannot be created dynamically) and base class.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    const CRuntimeClass* m_pBaseClass;

    // True when this class is pBaseClass or derives from it.
    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class CException {
public:
    // bAutoDelete: the object was allocated with new and Delete frees it.
    explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CException() = default;

    // The error's text into a buffer of nMaxError bytes (cut and ended with a NUL); FALSE
    // when the exception has no text. The help context is left as it is.
    virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr);
    // Shows the error's text in a message box; the button pressed.
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

    // What the catcher calls when done with the exception.
    void Delete();
    bool IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

    static const CRuntimeClass classCException;

    BOOL m_bAutoDelete;

protected:
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
};

// A failed file operation: the cause and the operating system's error code.
class CFileException : public CException {
public:
    enum {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszArchiveName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName ? lpszArchiveName : "")
    {
    }
    const CRuntimeClass* GetRuntimeClass() const override;

    static const CRuntimeClass classCFileException;

    int m_cause;
    LONG m_lOsError;
    std::string m_strFileName;
};

// Memory ran out.
class CMemoryException : public CException {
public:
    CMemoryException() = default;
    const CRuntimeClass* GetRuntimeClass() const override;

    static const CRuntimeClass classCMemoryException;
};

// A failed OLE or COM call: its HRESULT.
class COleException : public CException {
public:
    explicit COleException(SCODE sc = S_OK) : m_sc(sc) {}
    const CRuntimeClass* GetRuntimeClass() const override;

    static const CRuntimeClass classCOleException;

    SCODE m_sc;
};

// The class library's throw of a failed HRESULT (by pointer, as its other exceptions).
[[noreturn]] void AfxThrowOleException(SCODE sc);

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// The COM support's error object: a failed HRESULT thrown by value.
class _com_error {
public:
    explicit _com_error(HRESULT hr) : m_hr(hr) {}
    HRESULT Error() const { return m_hr; }

private:
    HRESULT m_hr;
};
