// The formula store object (class ZTCPFormulas): a cursor over one company's formula files.
// A client initialises it with the company, opens the files, finds formulas by code, by
// position or by stepping, reads and edits the current formula through LEE_ZTEFFORMULA,
// appends, rewrites or deletes it, and can select a sorted range of formulas to read in
// order. Each client has its own object.
//
// Writers of every process exclude each other with the lock file (slot 9, the user number)
// around GravarNovo, Gravar and Excluir; readers take no lock and see what other writers
// appended. With the write option set, a writer reopens its files after taking the lock and
// again after writing, so that it works on what the others wrote.
//
// Every method returns S_OK (E_POINTER only when a pointer the method must use is null) and
// reports through `retorno` (RetornosFormulas.h, 0 = success) and `ret_erro`: 0 unless a
// system call failed, then that call's error (for a lock failure, the lock's cause).
#pragma once

#include "ZTCPFormulasS/ArquivosFormula.h"
#include "idl/formulas/IZTCPFormulas.h"
#include "ZTCPFormulasS/MarcaArquivo.h"
#include "platform/com/ComObject.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CZTCPFormulas final : public qk::com::ComObject<CZTCPFormulas, IZTCPFormulas> {
public:
    // The lock file's slot of the formula tables.
    static constexpr BYTE SLOT_FORMULAS = 9;

    CZTCPFormulas();
    ~CZTCPFormulas() override;

    // IZTCPFormulas
    HRESULT Inicializa(int16_t* retorno, BSTR lpEmpresa, uint16_t hUsuario, signed char lOpcaoGravar) override;
    HRESULT Abrir(int16_t* retorno, uint32_t* ret_erro) override;
    HRESULT Fechar(int16_t* retorno, uint32_t* ret_erro) override;
    HRESULT SetarEstrutura(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* pEstrutura) override;
    HRESULT RecuperarEstrutura(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* pEstrutura) override;
    HRESULT LerFormula(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA_Pes1* psigla) override;
    HRESULT GravarNovo(int16_t* retorno, uint32_t* ret_erro) override;
    HRESULT Gravar(int16_t* retorno, uint32_t* ret_erro) override;
    HRESULT Excluir(int16_t* retorno, uint32_t* ret_erro) override;
    HRESULT MoverPrimeiro(int16_t* retorno, uint32_t* ret_erro) override;
    HRESULT MoverUltimo(int16_t* retorno, uint32_t* ret_erro) override;
    HRESULT MoverProximo(int16_t* retorno, uint32_t* ret_erro) override;
    HRESULT MoverAnterior(int16_t* retorno, uint32_t* ret_erro) override;
    HRESULT UltimoCodigo(int16_t* retorno, uint32_t* ret_erro, int16_t* pUltimo) override;
    HRESULT GetNumeroRegistros(int16_t* retorno, uint32_t* ret_erro, int32_t* Quantidade) override;
    HRESULT LerPosicao(int16_t* retorno, uint32_t* ret_erro, int32_t Posicao) override;
    HRESULT SelecionaRegistros(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA_Pes1* pInicial,
                               LEE_ZTEFFORMULA_Pes1* pFinal) override;
    HRESULT LeFormulaSelecionada(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* pEstrutura) override;

private:
    static constexpr LONGLONG SEM_ATUAL = -1;

    // The steps behind the methods; each reports its `retorno` and `ret_erro`.
    // 305 while the files are not open; 309 when the method needs a current record and there
    // is none.
    ResultadoFormulas Disponivel(bool comAtual = false) const;
    ResultadoFormulas AbreArquivos(const std::string& pasta);
    ResultadoFormulas FechaArquivos();
    // Fechar and Abrir on the folder of the files that are open, when the write option is set.
    ResultadoFormulas ReabreParaGravar();
    ResultadoFormulas ProcuraCodigo(std::uint16_t codfor);
    // The record at `posicao` with its text becomes the current one.
    ResultadoFormulas TornaAtual(LONGLONG posicao, const REG_CPFORMUL& registro);
    // From `inicio`, record by record in the direction of `passo` (+56 or -56), the first live
    // record (of that code, when one is given) becomes current; `nenhum` when the scan
    // leaves the file.
    ResultadoFormulas Percorre(LONGLONG inicio, LONGLONG passo, std::int16_t nenhum,
                               std::optional<std::uint16_t> codigo = std::nullopt);
    // Runs a write under the lock (slot 9, the user number), released however it ends; a
    // lock failure gives the lock's code and cause.
    template <typename Passo>
    ResultadoFormulas SobMarca(Passo&& passo);
    ResultadoFormulas GravaNovo();
    ResultadoFormulas Regrava();
    ResultadoFormulas Exclui();
    ResultadoFormulas AtualizaIndice();
    ResultadoFormulas CarregaSelecao(std::int32_t quantidade, std::vector<LEE_ZTEFFORMULA>& formulas);
    void LimpaAtual();

    CMarcaArquivo marca_;
    CArquivosFormula arquivos_;
    bool aberto_ = false;
    std::string pastaAberta_;   // folder of the files that are open (or were last)

    // The selection: the selected formulas in code order and the next one to hand out.
    std::vector<LEE_ZTEFFORMULA> selecao_;
    std::size_t proximoSelecionado_ = 0;

    // The current record: its image, its byte offset in "CPFormul.dat" (SEM_ATUAL when there
    // is none; the image's posdes is its text's offset), the text as edited and the text as
    // last read from or written to "CPFormul.des".
    REG_CPFORMUL registroAtual_{};
    LONGLONG posicaoAtual_ = SEM_ATUAL;
    std::string textoAtual_;
    std::string textoGravado_;

    // Position index: offsets of the live records in file order, valid while "CPFormul.dat"
    // keeps the last-write time and size it had when the index was built. The size is kept
    // as well because a file system's time may not tell two writes of one tick apart.
    struct MarcaIndice {
        ULONGLONG hora = 0;
        ULONGLONG tamanho = 0;
        bool operator==(const MarcaIndice&) const = default;
    };
    std::vector<LONGLONG> indice_;
    std::optional<MarcaIndice> marcaIndice_;

    // Set by Inicializa.
    std::string pastaEmpresa_;
    std::uint16_t usuario_ = 0;
    signed char opcaoGravar_ = 0;
    bool inicializado_ = false;
};

// Makes the class ZTCPFormulas creatable in this process (CoCreateInstance of
// CLSID_ZTCPFormulas gives a new CZTCPFormulas), for programs that hold the store within.
void RegistraZTCPFormulasEmProcesso();
