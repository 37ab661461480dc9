#include "framework/QKMensagem.h"

#include "framework/Arredonda.h"
#include "framework/QKFolders.h"
#include "framework/QKPath.h"
#include "framework/QKProduct.h"
#include "platform/win/ErrorText.h"
#include "platform/win/Hooks.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The characters of a line that fgets takes in one read with the message file's buffer.
constexpr std::size_t kCaracteresPorLeitura = 1023;
// The text of a line starts at its ninth character.
constexpr std::size_t kColunaTexto = 8;

// The number at the start of a line as atoi reads it (leading blanks, a sign, digits); 0
// when there is none; beyond the range of int the nearest end of it.
int NumeroDaLinha(const std::string& linha)
{
    std::size_t i = 0;
    while (i < linha.size() && std::isspace(static_cast<unsigned char>(linha[i])))
        ++i;
    bool negativo = false;
    if (i < linha.size() && (linha[i] == '+' || linha[i] == '-'))
        negativo = linha[i++] == '-';
    long long valor = 0;
    for (; i < linha.size() && linha[i] >= '0' && linha[i] <= '9'; ++i) {
        valor = valor * 10 + (linha[i] - '0');
        if (valor > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negativo)
        valor = -valor;
    if (valor > INT_MAX)
        return INT_MAX;
    if (valor < INT_MIN)
        return INT_MIN;
    return static_cast<int>(valor);
}

// The message text of a line (without its line break): from the ninth character on, each
// backslash-n made a line break.
std::string TextoDaLinha(const std::string& linha)
{
    std::string texto;
    for (std::size_t i = kColunaTexto; i < linha.size(); ++i) {
        if (linha[i] == '\\' && i + 1 < linha.size() && linha[i + 1] == 'n') {
            texto += '\n';
            ++i;
        } else {
            texto += linha[i];
        }
    }
    return texto;
}

void AvisaArquivoAusente(const std::string& caminho)
{
    const std::string texto = "Não foi possível abrir o arquivo texto de Mensagens " + caminho +
                              ". Caso o caminho esteja correto, atualize o arquivo.";
    MessageBox(nullptr, texto.c_str(), "Erro", MB_ICONWARNING);
}

}   // namespace

namespace qk {

std::string ArquivoMensagens(int produto)
{
    const std::string nome = std::string("QK") + QKGetProductCode(produto) + "Mens.txt";
    return QKJoinPath(QKGetMessagesFolder().c_str(), nome.c_str());
}

std::string TextoDaMensagem(const std::string& mensagem, int numero)
{
    if (!mensagem.empty())
        return mensagem;
    char texto[64];
    std::snprintf(texto, sizeof texto, "Erro desconhecido encontrado. Código (%d)", numero);
    return texto;
}

std::string LinhaErroSO(DWORD erroSO, const std::string& textoSO)
{
    char cabecalho[48];
    std::snprintf(cabecalho, sizeof cabecalho, "\nErro do SO: %d - ", static_cast<int>(erroSO));
    return cabecalho + textoSO;
}

}   // namespace qk

std::string QKLoadMessage(int number, int product)
{
    const std::string caminho = qk::ArquivoMensagens(product);
    std::error_code erro;
    std::ifstream arquivo;
    if (!std::filesystem::is_directory(caminho, erro))
        arquivo.open(caminho, std::ios::binary);
    if (!arquivo.is_open()) {
        AvisaArquivoAusente(caminho);
        return {};
    }
    std::string linhaFisica;
    while (std::getline(arquivo, linhaFisica)) {
        const bool temQuebra = !arquivo.eof();
        if (temQuebra && !linhaFisica.empty() && linhaFisica.back() == '\r')
            linhaFisica.pop_back();   // text mode: CR LF is one line break
        if (temQuebra)
            linhaFisica += '\n';
        // A line longer than the reading buffer comes in pieces, each read as a line.
        for (std::size_t inicio = 0; inicio < linhaFisica.size(); inicio += kCaracteresPorLeitura) {
            std::string linha = linhaFisica.substr(inicio, kCaracteresPorLeitura);
            if (!linha.empty() && linha.back() == '\n')
                linha.pop_back();
            if (NumeroDaLinha(linha) == number)
                return TextoDaLinha(linha);
        }
    }
    return {};
}

void QKShowMessage(int number, int product, DWORD osError, UINT style)
{
    std::string texto = qk::TextoDaMensagem(QKLoadMessage(number, product), number);
    if (osError != 0)
        texto += qk::LinhaErroSO(osError, qk::platform::SystemMessageText(osError).c_str());
    MessageBox(nullptr, texto.c_str(), QKGetProductName(product), style);
}

std::string QKGetSystemErrorText(DWORD code)
{
    const std::string texto = qk::platform::SystemMessageText(code);
    return texto.empty() ? texto : texto + "\r\n";
}
