// The framework's exception: a message number in a product's message file, the product
// (whose file holds the text and whose name titles the message box) and the operating
// system's error code that caused it. Allocated with new and thrown by pointer; the catcher
// reports it and calls Delete:
//
//   try { ... throw new CQKException(1234, kProdutoPatrimonial, erro); }
//   catch (CQKException* e) { e->ReportError(); e->Delete(); }
//
// QKExceptionToHResult turns whatever is in flight into the HRESULT a COM method returns.
#pragma once

#include "platform/win/Exceptions.h"

#include <string>

class CQKException : public CException {
public:
    // Text loaded from the message file when first asked for.
    CQKException(LONG code, LONG product, DWORD osError = 0);
    // Text as given (code 0); a null text is an empty one.
    CQKException(LPCSTR text, LONG product, DWORD osError = 0);

    const CRuntimeClass* GetRuntimeClass() const override;
    ~CQKException() override = default;

    // The message text: the one given, or the message file's line for the code (loaded
    // once found; looked up again at the next call while the file has no such line).
    virtual std::string GetMessage();
    // At most nMaxError - 1 characters of the text and a NUL; TRUE when there is a text.
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
    // The message box titled with the product's name: the text (or "Erro desconhecido
    // encontrado. Código (n)"), a line "Erro do SO: n - text" when the system has a text for
    // osError, an exclamation icon unless the style names an icon. The button pressed.
    int ReportError(UINT nType = MB_OK, UINT nMessageID = 0) override;

    LONG GetCode() const { return m_code; }
    LONG GetProduct() const { return m_product; }
    DWORD GetOsError() const { return m_osError; }

    static const CRuntimeClass classCQKException;

private:
    LONG m_code;         // message number; 0 when built from a text
    LONG m_product;      // product number (1 to 27)
    DWORD m_osError;     // Windows error code of the cause; 0 = none
    std::string m_text;  // empty until given or loaded
};

// The HRESULT of the exception in flight, for a COM method's catch-all handler:
//   _com_error                its HRESULT
//   CQKExceptionEx            its code
//   CQKException*             0x80040000 | osError, or 0x8004EA61 without one
//   CFileException*           HRESULT_FROM_WIN32 of its operating-system error
//   CMemoryException*         0x8004EA62
//   any other CException*     0x8004EA63
//   a 32-bit number           that number
//   std::bad_alloc            0x8004EA64
//   any other std::exception  0x8004EA65
//   anything else             0x8004EA66
// Called with no exception in flight it gives 0x8004EA60. Nothing caught is deleted here.
HRESULT QKExceptionToHResult();

constexpr HRESULT QK_E_SEM_EXCECAO = MAKE_HRESULT_CODE(0x8004EA60u);
constexpr HRESULT QK_E_QKEXCEPTION = MAKE_HRESULT_CODE(0x8004EA61u);
constexpr HRESULT QK_E_MEMORIA = MAKE_HRESULT_CODE(0x8004EA62u);
constexpr HRESULT QK_E_CEXCEPTION = MAKE_HRESULT_CODE(0x8004EA63u);
constexpr HRESULT QK_E_BAD_ALLOC = MAKE_HRESULT_CODE(0x8004EA64u);
constexpr HRESULT QK_E_STD_EXCEPTION = MAKE_HRESULT_CODE(0x8004EA65u);
constexpr HRESULT QK_E_DESCONHECIDA = MAKE_HRESULT_CODE(0x8004EA66u);
