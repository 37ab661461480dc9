#include "ZTCPFormulasS/MarcaArquivo.h"

#include "idl/formulas/RetornosFormulas.h"
#include "platform/win/Hooks.h"

#include <array>

using qk::platform::FileDisposition;
using qk::platform::FileOrigin;
using qk::platform::FileShare;

CMarcaArquivo::Causa CMarcaArquivo::CausaDoErro(DWORD erroSistema)
{
    switch (static_cast<LONG>(erroSistema)) {
    case ERROR_SUCCESS:
        return nenhuma;
    case ERROR_FILE_NOT_FOUND:
        return arquivoInexistente;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILENAME_EXCED_RANGE:
        return caminhoInvalido;
    case ERROR_TOO_MANY_OPEN_FILES:
        return arquivosDemais;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return acessoNegado;
    case ERROR_INVALID_HANDLE:
        return arquivoInvalido;
    case ERROR_CURRENT_DIRECTORY:
        return pastaAtual;
    case ERROR_CANNOT_MAKE:
        return pastaCheia;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return posicionamento;
    case ERROR_IO_DEVICE:
        return erroDispositivo;
    case ERROR_SHARING_VIOLATION:
        return compartilhamento;
    case ERROR_LOCK_VIOLATION:
        return travamento;
    case ERROR_DISK_FULL:
        return discoCheio;
    case ERROR_HANDLE_EOF:
        return fimDoArquivo;
    default:
        return generica;
    }
}

CMarcaArquivo::~CMarcaArquivo()
{
    // Clearing the mark keeps the slot from naming a writer that is gone.
    std::int16_t retorno = 0;
    DWORD ret_erro = 0;
    if (travado_)
        Destrava(retorno, ret_erro);
}

CMarcaArquivo::Causa CMarcaArquivo::AbreExclusivo(const std::string& caminho)
{
    causa_ = CausaDoErro(arquivo_.Open(caminho, FileDisposition::OpenExisting, FileShare::None));
    return causa_;
}

DWORD CMarcaArquivo::MarcaSlot(WORD valor)
{
    const std::array<std::uint8_t, 2> bytes = {static_cast<std::uint8_t>(valor), static_cast<std::uint8_t>(valor >> 8)};
    DWORD gravados = 0;
    if (const DWORD erro = arquivo_.Seek(static_cast<LONGLONG>(slot_) * 2, FileOrigin::Begin))
        return erro;
    if (const DWORD erro = arquivo_.Write(bytes.data(), static_cast<DWORD>(bytes.size()), gravados))
        return erro;
    return arquivo_.Flush();
}

bool CMarcaArquivo::Trava(std::int16_t& retorno, DWORD& ret_erro, const std::string& pasta, BYTE slot, WORD usuario)
{
    if (travado_) {
        retorno = RF_MARCA_JA_TRAVADA;
        return false;
    }
    retorno = RF_OK;
    ret_erro = 0;
    slot_ = slot;
    const std::string caminho = pasta + ARQUIVO_MARCA;

    Causa causa = AbreExclusivo(caminho);
    if (causa == arquivoInexistente) {
        if (CriaArquivo(retorno, ret_erro, caminho)) {
            causa = nenhuma;
        } else if (ret_erro == compartilhamento) {
            // Another writer created the file between our two opens and holds it: wait for
            // it like for any holder, instead of failing.
            retorno = RF_OK;
            causa = compartilhamento;
        } else {
            return false;
        }
    }
    if (causa == compartilhamento) {
        ret_erro = causa;
        for (int tentativa = 0; tentativa < TENTATIVAS && causa != nenhuma; ++tentativa) {
            Espera(ESPERA_TENTATIVA);
            causa = AbreExclusivo(caminho);
            if (causa != nenhuma)
                ret_erro = causa;
        }
        if (causa != nenhuma) {
            retorno = RF_MARCA_OCUPADA;
            return false;
        }
    } else if (causa != nenhuma) {
        ret_erro = causa;
        retorno = RF_MARCA_ERRO_ARQUIVO;
        return false;
    }

    travado_ = true;
    ret_erro = 0;
    // A file shorter than its 512 bytes (one that a creator had made but not yet filled when
    // this open took it) is completed with zero bytes, keeping the words it has. Like the
    // mark, this only informs: the lock is held even if it cannot be written.
    ULONGLONG tamanho = 0;
    if (arquivo_.Size(tamanho) == 0 && tamanho < TAMANHO_ARQUIVO &&
        arquivo_.Seek(static_cast<LONGLONG>(tamanho), FileOrigin::Begin) == 0) {
        const std::array<char, TAMANHO_ARQUIVO> zeros{};
        DWORD gravados = 0;
        arquivo_.Write(zeros.data(), static_cast<DWORD>(TAMANHO_ARQUIVO - tamanho), gravados);
    }
    MarcaSlot(usuario);
    return true;
}

bool CMarcaArquivo::Destrava(std::int16_t& retorno, DWORD& ret_erro)
{
    if (!travado_) {
        retorno = RF_MARCA_NAO_TRAVADA;
        return false;
    }
    retorno = RF_OK;
    ret_erro = 0;
    MarcaSlot(0);
    arquivo_.Close();
    travado_ = false;
    return true;
}

bool CMarcaArquivo::CriaArquivo(std::int16_t& retorno, DWORD& ret_erro, const std::string& caminho)
{
    // The share check comes before the truncation: a file that another writer holds is
    // left as it is.
    causa_ = CausaDoErro(arquivo_.Open(caminho, FileDisposition::CreateAlways, FileShare::None));
    if (causa_ == nenhuma) {
        const std::array<char, TAMANHO_ARQUIVO> zeros{};
        DWORD gravados = 0;
        DWORD erro = arquivo_.Write(zeros.data(), TAMANHO_ARQUIVO, gravados);
        if (erro == 0)
            erro = arquivo_.Flush();
        if (erro == 0)
            return true;
        causa_ = CausaDoErro(erro);
        arquivo_.Close();
    }
    ret_erro = causa_;
    retorno = RF_MARCA_ERRO_ARQUIVO;
    return false;
}

void CMarcaArquivo::Espera(DWORD milissegundos)
{
    Sleep(milissegundos);
}
