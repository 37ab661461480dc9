/*
 * Looks up a message text by numeric code in two constant tables, one for COM results and one for
 * Win32 errors. A code is tried as it stands in the COM table first, then, reduced to its Win32
 * code where it wraps one, in the Win32 table. A code found in neither gives an empty string.
 */
#include "platform/win/ErrorText.h"

#include <iterator>

namespace qk::platform {
namespace {

struct MessageText {
    DWORD id;
    const char* text;
};

// Win32 error codes.
constexpr MessageText kWin32Texts[] = {
    {0, "A operação foi concluída com êxito."},
    {1, "Função incorreta."},
    {2, "O sistema não pode encontrar o arquivo especificado."},
    {3, "O sistema não pode encontrar o caminho especificado."},
    {4, "O sistema não pode abrir o arquivo."},
    {5, "Acesso negado."},
    {6, "Identificador inválido."},
    {8, "Não há armazenamento suficiente disponível para processar este comando."},
    {14, "Não há armazenamento suficiente disponível para concluir esta operação."},
    {31, "Um dispositivo conectado ao sistema não está funcionando."},
    {32, "O arquivo já está sendo usado por outro processo."},
    {53, "O caminho da rede não foi encontrado."},
    {80, "O arquivo existe."},
    {87, "O parâmetro está incorreto."},
    {112, "Não há espaço suficiente no disco."},
    {123, "A sintaxe do nome do arquivo, do nome do diretório ou do rótulo do volume está incorreta."},
    {183, "Não é possível criar um arquivo já existente."},
    {206, "O nome do arquivo ou a extensão é muito grande."},
    {234, "Há mais dados disponíveis."},
    {259, "Não há mais dados disponíveis."},
    {1722, "O servidor RPC não está disponível."},
    {1723, "O servidor RPC está muito ocupado para concluir esta operação."},
};

// Result codes of COM and OLE.
constexpr MessageText kComTexts[] = {
    {0x80004001u, "Não implementado"},
    {0x80004002u, "Interface sem suporte"},
    {0x80004003u, "Ponteiro inválido"},
    {0x80004004u, "Operação anulada"},
    {0x80004005u, "Erro não especificado"},
    {0x8000FFFFu, "Falha catastrófica"},
    {0x80010106u, "Não é possível alterar o modo de thread depois que ele é definido."},
    {0x80010108u, "O objeto chamado foi desconectado de seus clientes."},
    {0x80020005u, "Tipo não coincidente."},
    {0x8002000Au, "Estouro."},
    {0x80020012u, "Divisão por zero."},
    {0x80040110u, "A classe não oferece suporte para agregação (ou o objeto da classe é remoto)"},
    {0x80040111u, "ClassFactory não pode fornecer a classe solicitada"},
    {0x80040150u, "Não foi possível ler a chave no Registro"},
    {0x80040154u, "Classe não registrada"},
    {0x800401F0u, "CoInitialize não foi chamado."},
    {0x800401F3u, "Cadeia de caracteres de classe inválida"},
    {0x80080005u, "Falha na execução do servidor"},
};

// A linear scan that returns the first match, so the tables need no sorting, but a second entry
// with the same id would never be reached. The pointer leads to a string literal and stays valid
// for the whole run.
const char* Find(const MessageText* begin, const MessageText* end, DWORD id)
{
    for (const MessageText* entry = begin; entry != end; ++entry)
        if (entry->id == id)
            return entry->text;
    return nullptr;
}

}   // namespace

std::string SystemMessageText(DWORD messageId)
{
    if (const char* text = Find(std::begin(kComTexts), std::end(kComTexts), messageId))
        return text;
    // FACILITY_WIN32 HRESULTs carry the Win32 code in their low word.
    const DWORD win32 = (messageId & 0xFFFF0000u) == 0x80070000u ? (messageId & 0xFFFFu) : messageId;
    // 0x80070005 has the high word 0x8007, so it is looked up as 5 and gives "Acesso negado."; a
    // plain 5 passes through unchanged and gives the same text. 0x80070000 comes down to 0 and
    // gives the success text.
    if (const char* text = Find(std::begin(kWin32Texts), std::end(kWin32Texts), win32))
        return text;
    // Callers must be ready for an empty text, since a code such as 7 has no entry.
    return {};
}

}   // namespace qk::platform
