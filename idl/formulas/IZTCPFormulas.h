// The formula store's COM interface: a cursor over one company's formula files.
// Every method returns S_OK and reports through `retorno` (0 = success) and `ret_erro`.
#pragma once

#include "idl/formulas/RegistrosFormula.h"
#include "platform/com/Unknown.h"
#include "platform/win/Guid.h"

// coclass ZTCPFormulas
inline constexpr CLSID CLSID_ZTCPFormulas = qk::MakeGuid("{18717CFD-DFA3-11D3-B103-00D0092E5740}");
// interface IZTCPFormulas
inline constexpr IID IID_IZTCPFormulas = qk::MakeGuid("{A8DB94CD-DFDC-11D3-B103-00D0092E5740}");

struct IZTCPFormulas : IUnknown {
    static constexpr IID iid = IID_IZTCPFormulas;

    // The company arrives as single-byte text carried in the wide-string parameter.
    virtual HRESULT Inicializa(int16_t* retorno, BSTR lpEmpresa, uint16_t hUsuario, signed char lOpcaoGravar) = 0;   // 3
    virtual HRESULT Abrir(int16_t* retorno, uint32_t* ret_erro) = 0;                                                  // 4
    virtual HRESULT Fechar(int16_t* retorno, uint32_t* ret_erro) = 0;                                                 // 5
    virtual HRESULT SetarEstrutura(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* pEstrutura) = 0;           // 6
    virtual HRESULT RecuperarEstrutura(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* pEstrutura) = 0;       // 7
    virtual HRESULT LerFormula(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA_Pes1* psigla) = 0;              // 8
    virtual HRESULT GravarNovo(int16_t* retorno, uint32_t* ret_erro) = 0;                                             // 9
    virtual HRESULT Gravar(int16_t* retorno, uint32_t* ret_erro) = 0;                                                 // 10
    virtual HRESULT Excluir(int16_t* retorno, uint32_t* ret_erro) = 0;                                                // 11
    virtual HRESULT MoverPrimeiro(int16_t* retorno, uint32_t* ret_erro) = 0;                                          // 12
    virtual HRESULT MoverUltimo(int16_t* retorno, uint32_t* ret_erro) = 0;                                            // 13
    virtual HRESULT MoverProximo(int16_t* retorno, uint32_t* ret_erro) = 0;                                           // 14
    virtual HRESULT MoverAnterior(int16_t* retorno, uint32_t* ret_erro) = 0;                                          // 15
    virtual HRESULT UltimoCodigo(int16_t* retorno, uint32_t* ret_erro, int16_t* pUltimo) = 0;                         // 16
    virtual HRESULT GetNumeroRegistros(int16_t* retorno, uint32_t* ret_erro, int32_t* Quantidade) = 0;                // 17
    virtual HRESULT LerPosicao(int16_t* retorno, uint32_t* ret_erro, int32_t Posicao) = 0;                            // 18
    virtual HRESULT SelecionaRegistros(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA_Pes1* pInicial,
                                       LEE_ZTEFFORMULA_Pes1* pFinal) = 0;                                             // 19
    virtual HRESULT LeFormulaSelecionada(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* pEstrutura) = 0;     // 20

protected:
    ~IZTCPFormulas() = default;
};

// Every program that uses the interface can call it in another process: its proxy and stub
// (ZTCPFormulasPS.cpp) are registered before main.
bool RegisterIZTCPFormulasMarshaler();
inline const bool kIZTCPFormulasMarshaler = RegisterIZTCPFormulasMarshaler();
