/*
 * Fills a report request from text: each name=value assignment ends up as bytes in the binary
 * records of PedidoRelatorio or as numbers in its lists. LePedido splits the lines and hands each
 * pair to AtribuiCampo, which tries the position lists, then SetPonteiros.N, then the table
 * kCampos; GravaCampo converts the value by the field's type and writes it at the field's offset.
 * A refused value throws ErroPedido, and LePedido puts the origin and line before its message. A
 * later assignment replaces an earlier one to the same name. ValidaPedido belongs after the last
 * of them, as it reads the flags AtribuiCampo leaves.
 */
#include "tools/cliente/PedidoRelatorio.h"

#include "framework/Calendario.h"
#include "framework/DiaMesAno.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace qk::cliente {
namespace {

// The record a field lives in: Base turns it into an address, NomeRegistro into the prefix a user
// may type.
enum class Registro { Parametros, Relatorio, Filtro, Pesquisa, Dados, Filiais };

constexpr const char* NomeRegistro(Registro r)
{
    switch (r) {
    case Registro::Parametros: return "DEF_PARAMETROS_DIALOGO";
    case Registro::Relatorio: return "DEF_RELATORIOS";
    case Registro::Filtro: return "DCP_REL_PARAMETROS";
    case Registro::Pesquisa: return "DCP_REL_PESQUISA";
    case Registro::Dados: return "DEF_DADOS_INFORMADOS";
    case Registro::Filiais: return "DEF_FILIAIS_ATIVAS";
    }
    return "";
}

// How a value's text is read and stored. It is chosen per field, not derived from the C type: a
// 16-bit field is U16 when it takes plain numbers alone, and Data when it also takes dates.
enum class Tipo {
    Texto,        // NUL-terminated text: at most size - 1 characters
    Codigo,       // fixed code: at most size characters, NUL only when shorter
    Caractere,    // I1: a number or one character
    U8,
    U16,
    U32,
    I32,
    I64,
    R4,
    R8,
    Moeda,        // CY
    Data,         // UI2 day or month number
    ListaU16,     // UI2[n]
    ListaFiliais  // one flag per branch number
};

// One row of the table: `nome` is what the user types, `deslocamento` counts from the start of the
// record, and `tamanho` is the whole member in bytes, so an array field has its full extent there.
struct Campo {
    const char* nome;
    Registro registro;
    std::size_t deslocamento;
    std::size_t tamanho;
    Tipo tipo;
};

// The typed name, offset and size follow the member by themselves; only T is stated by hand and
// must agree with the member's width, since GravaCampo picks the number of bytes to write from it.
#define QK_CAMPO(R, REG, F, T) Campo{#F, Registro::REG, offsetof(R, F), sizeof(R::F), Tipo::T}
#define QK_P(F, T) QK_CAMPO(DEF_PARAMETROS_DIALOGO, Parametros, F, T)
#define QK_R(F, T) QK_CAMPO(DEF_RELATORIOS, Relatorio, F, T)
#define QK_F(F, T) QK_CAMPO(DCP_REL_PARAMETROS, Filtro, F, T)
#define QK_S(F, T) QK_CAMPO(DCP_REL_PESQUISA, Pesquisa, F, T)
#define QK_D(F, T) QK_CAMPO(DEF_DADOS_INFORMADOS, Dados, F, T)
#define QK_A(F, T) QK_CAMPO(DEF_FILIAIS_ATIVAS, Filiais, F, T)

// The fields a client fills. Pointer slots and alignment gaps are not fields.
constexpr Campo kCampos[] = {
    QK_P(sEmpresa, Texto), QK_P(hFilial, U16), QK_P(hUsuario, U16), QK_P(nSecao, I32),
    QK_P(sBaseCompartilhada, Texto), QK_P(hFilialImpostos, U16), QK_P(hFilialDocumentos, U16),
    QK_P(sEmpresaCompartilhada, Texto), QK_P(hFilialCompartilhada, U16), QK_P(lFormulas, Caractere),
    QK_P(lModuloContabil, Caractere), QK_P(lModuloComercial, Caractere), QK_P(lModuloFinanceiro, Caractere),
    QK_P(lImprimeMatricial, I32),

    QK_R(hMetodoAcesso, U16), QK_R(lCriarArquivo, I32), QK_R(lOrigem, I32), QK_R(sNomeMetodo, Codigo),
    QK_R(sNomeArquivoADR, Texto),

    QK_F(BEM_INI, U32), QK_F(BEM_FIM, U32), QK_F(ESP_INI, U32), QK_F(ESP_FIM, U32), QK_F(DT_CALCULO, Data),
    QK_F(datfim, Data), QK_F(datini, Data), QK_F(datfimt, Data), QK_F(datinit, Data), QK_F(ordem_quebra, U16),
    QK_F(imp_toda_desc, U8), QK_F(imprime_bem, U8), QK_F(totcon, U8), QK_F(aprtot, U8), QK_F(calcul, U8),
    QK_F(valori, U8), QK_F(decret, U8), QK_F(lautec, U8), QK_F(vlrsoc, U8), QK_F(coresp, U8), QK_F(adicao, U8),
    QK_F(reldat, U8), QK_F(bemvto, U8), QK_F(bemvpa, U8), QK_F(bembto, U8), QK_F(bembpa, U8), QK_F(bemtra, U8),
    QK_F(bemdes, U8), QK_F(bemagl, U8), QK_F(bensdrep, U8), QK_F(tipcab, U8), QK_F(bvalorAquis, U8),
    QK_F(credito, U8), QK_F(debito, U8), QK_F(MOCorrente, U8), QK_F(conteudo, Texto), QK_F(cabeca, Texto),
    QK_F(dcalde, Data), QK_F(dcalat, Data), QK_F(listar_codigo_conta, U8), QK_F(listar_classificacao_conta, U8),
    QK_F(forma_de_apresentacao, U8), QK_F(m_shUsuario, U16), QK_F(m_NumeroSecao, I32), QK_F(pesquisa, U8),
    QK_F(composicao_conta, U8), QK_F(sUFIR, R8), QK_F(mParam_Sort, ListaU16), QK_F(trans_saida, U8),
    QK_F(trans_entrada, U8), QK_F(Nivel, U16), QK_F(iNivelG, U16), QK_F(BensAtivos, I32), QK_F(moeda1, Texto),
    QK_F(moeda2, Texto), QK_F(moeda3, Texto), QK_F(moeda4, Texto), QK_F(moeda5, Texto), QK_F(iQtdMoedas, I32),
    QK_F(Agrupa, U8), QK_F(uFiltro, U32), QK_F(ArqInventario, Texto), QK_F(tipoTransferencia, U32),
    QK_F(TipoFilial, U8), QK_F(TipoEmissao, U8), QK_F(Filial, U16), QK_F(cInvent_Tipo_Agregado, Caractere),
    QK_F(cLstaBensComVS, Caractere), QK_F(cQuebrarBensPorFilial, Caractere), QK_F(cCampos_Livre, Texto),
    QK_F(sNomeArqCtbzcao, Texto),

    QK_S(CHAVE_SORT, U16), QK_S(CHAVE_PESQUISA, I64), QK_S(CHAVE_PESQUISA2, U32), QK_S(pesquisa, Texto),
    QK_S(ESPECIE, U16), QK_S(TIPOVALOR, U16), QK_S(BEMVALOR, U16), QK_S(CODFORNECEDOR, U32),
    QK_S(NOTA_FISCAL, Texto), QK_S(MODELO_DOC, Codigo), QK_S(NRO_SERIE, Texto), QK_S(MARCA, Texto),
    QK_S(MODELO, Texto), QK_S(ANO, U16), QK_S(NUM_LIVRO, U16), QK_S(NUM_FOLHA, U16), QK_S(VALOR_ICMS, Moeda),
    QK_S(adicao, U16), QK_S(Filial, U16), QK_S(CODHISTORICO, U16), QK_S(CODBEM, Texto), QK_S(DESCRICAO, Texto),
    QK_S(HIST_COMPLEMENTO, Texto), QK_S(PERIODOINIT, Data), QK_S(PERIODOFIMT, Data), QK_S(PLAKETAS, Texto),
    QK_S(PERIODOINI, Data), QK_S(PERIODOFIM, Data), QK_S(VINCULO, U16), QK_S(TXESPECIAL, R4),
    QK_S(TXESPECIALME, R4), QK_S(ATIVARFILIAIS, I32), QK_S(TAM_PLAQUETA, U16), QK_S(TIPO_PESSOA, U8),
    QK_S(CRED_PIS_COFINS, U16), QK_S(RESPONSAVEL, U32), QK_S(VLR_ORIGINAL, Moeda), QK_S(VLR_ORIGINAL_FINAL, Moeda),

    QK_D(dDataInicial, Data), QK_D(dDataFinal, Data), QK_D(cCntb, Caractere), QK_D(cCntP, Caractere),
    QK_D(cLivre, Texto),

    QK_A(iFilialUnica, U16), QK_A(FiliaisAtivas, ListaFiliais),
};

#undef QK_CAMPO
#undef QK_P
#undef QK_R
#undef QK_F
#undef QK_S
#undef QK_D
#undef QK_A

// The lists of the SetPosicoes* methods, by method name.
struct Lista {
    const char* nome;
    std::vector<_RegPosicao> PedidoRelatorio::*membro;
};
// AtribuiCampo looks here before kCampos. Each entry points to a member of PedidoRelatorio, so
// another list of the same kind needs only a new row.
const Lista kListas[] = {
    {"SetRegistroPosicoes", &PedidoRelatorio::posicoesContas},
    {"SetRegistroPosicoesGerencial", &PedidoRelatorio::posicoesGerenciais},
    {"SetPosicoesEspecies", &PedidoRelatorio::posicoesEspecies},
    {"SetRegistroPosicoesBens", &PedidoRelatorio::posicoesBens},
};
constexpr std::string_view kPonteiros = "SetPonteiros.";

// The offsets in kCampos count from these addresses. A new Registro value needs a case here and in
// NomeRegistro; the null return is reached only by a value outside the enum.
std::byte* Base(PedidoRelatorio& p, Registro r)
{
    switch (r) {
    case Registro::Parametros: return reinterpret_cast<std::byte*>(&p.parametros);
    case Registro::Relatorio: return reinterpret_cast<std::byte*>(&p.relatorio);
    case Registro::Filtro: return reinterpret_cast<std::byte*>(&p.filtro);
    case Registro::Pesquisa: return reinterpret_cast<std::byte*>(&p.pesquisa);
    case Registro::Dados: return reinterpret_cast<std::byte*>(&p.dadosInformados);
    case Registro::Filiais: return reinterpret_cast<std::byte*>(&p.filiais);
    }
    return nullptr;
}

std::string Citado(std::string_view valor)
{
    return "\"" + std::string(valor) + "\"";
}

[[noreturn]] void Invalido(std::string_view nome, std::string_view valor, const std::string& esperado)
{
    throw ErroPedido("Valor inválido para " + std::string(nome) + ": " + Citado(valor) + " (" + esperado + ").");
}

// Accepts the text only as a whole: from_chars must stop exactly at its end, so "12a", " 12" and
// an empty text give nullopt, as does a number beyond 64 bits. The plus sign is dropped first
// because from_chars does not accept one.
std::optional<long long> Inteiro(std::string_view texto)
{
    if (!texto.empty() && texto.front() == '+')
        texto.remove_prefix(1);
    long long valor = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size())
        return std::nullopt;
    return valor;
}

// Both limits are included. Callers rely on the range to make their narrowing casts lossless:
// "256" for a U8 throws here instead of being stored as 0.
long long InteiroEntre(std::string_view nome, std::string_view valor, long long minimo, long long maximo)
{
    const auto n = Inteiro(valor);
    if (!n || *n < minimo || *n > maximo)
        Invalido(nome, valor, "esperado um número inteiro de " + std::to_string(minimo) + " a " +
                                  std::to_string(maximo));
    return *n;
}

// Comma and point both serve as the decimal mark, so a thousands separator is refused: "1.234,5"
// becomes "1.234.5" and strtod stops at the second point. The other tests turn away what strtod
// would let through: leading spaces, "inf", "nan" and numbers that overflow.
double Real(std::string_view nome, std::string_view valor)
{
    std::string texto(valor);
    for (char& c : texto)
        if (c == ',')
            c = '.';
    char* fim = nullptr;
    // strtod is skipped for an empty text, which leaves `fim` null; the test of empty() must
    // therefore stay before the one that reads *fim.
    const double d = texto.empty() ? 0.0 : std::strtod(texto.c_str(), &fim);
    if (texto.empty() || *fim != '\0' || !std::isfinite(d) || std::isspace(static_cast<unsigned char>(texto[0])))
        Invalido(nome, valor, "esperado um número, como 12,5");
    return d;
}

// Ten-thousandths of a decimal text "[-]digits[,|.digits]" with at most four decimals.
std::int64_t Moeda(std::string_view nome, std::string_view valor)
{
    const auto falha = [&] { Invalido(nome, valor, "esperado um valor como 1234,56, com até quatro decimais"); };
    std::string_view texto = valor;
    bool negativo = false;
    if (!texto.empty() && (texto.front() == '-' || texto.front() == '+')) {
        negativo = texto.front() == '-';
        texto.remove_prefix(1);
    }
    // The first mark splits the number, so "1.234,56" leaves "234,56" as decimals and fails the
    // digit test.
    const std::size_t separador = texto.find_first_of(",.");
    const std::string_view inteira = texto.substr(0, separador);
    const std::string_view decimais = separador == std::string_view::npos ? "" : texto.substr(separador + 1);
    const auto soDigitos = [](std::string_view t) {
        return t.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (inteira.empty() || !soDigitos(inteira) || !soDigitos(decimais) || decimais.size() > 4 ||
        (separador != std::string_view::npos && decimais.empty()))
        falha();
    std::int64_t total = 0;
    const auto acrescenta = [&](char c) {
        // Tested before the multiplication, with room left for a digit of 9, so that the sum
        // cannot overflow; a signed overflow would be undefined.
        if (total > (std::numeric_limits<std::int64_t>::max() - 9) / 10)
            falha();
        total = total * 10 + (c - '0');
    };
    for (char c : inteira)
        acrescenta(c);
    // Four turns whatever was written, missing decimals counting as zero: "1234,56" enters with
    // 1234, takes 5, 6, 0, 0 and ends as 12345600.
    for (std::size_t i = 0; i < 4; ++i)
        acrescenta(i < decimais.size() ? decimais[i] : '0');
    return negativo ? -total : total;
}

// A day or month number: a number as it is, "dd/mm/aaaa" or "mm/aaaa" within the window of
// the 16-bit forms (1927 to 2026).
std::uint16_t Data(std::string_view nome, std::string_view valor)
{
    const std::size_t barras = static_cast<std::size_t>(std::count(valor.begin(), valor.end(), '/'));
    // A number without a slash is stored as given; the window of years applies only to the written
    // dates.
    if (barras == 0)
        return static_cast<std::uint16_t>(InteiroEntre(nome, valor, 0, 65535));
    const std::string esperado = "esperado um número, uma data dd/mm/aaaa ou um mês mm/aaaa de 1927 a 2026";
    std::vector<int> partes;
    std::size_t inicio = 0;
    while (true) {
        const std::size_t fim = valor.find('/', inicio);
        const std::string_view parte = valor.substr(inicio, fim == std::string_view::npos ? fim : fim - inicio);
        const auto n = Inteiro(parte);
        // Signs are refused and a part has at most four characters, which also keeps the cast to
        // int lossless. `n` is tested first because it guarantees a part that is not empty before
        // front() is called.
        if (!n || parte.front() == '-' || parte.front() == '+' || parte.size() > 4)
            Invalido(nome, valor, esperado);
        partes.push_back(static_cast<int>(*n));
        if (fim == std::string_view::npos)
            break;
        inicio = fim + 1;
    }
    const int ano = partes.back();
    const int mes = partes[partes.size() - 2];
    if (barras > 2 || ano < 1927 || ano > 2026 || mes < 1 || mes > 12 ||
        valor.substr(valor.rfind('/') + 1).size() != 4)
        Invalido(nome, valor, esperado);
    if (barras == 1)
        return MaDeMesAno(mes, ano);
    const int dia = partes[0];
    // The year matters to the month's length: 29/02/2024 passes and 29/02/2023 does not.
    if (dia < 1 || dia > calendario::DiasDoMes(mes, ano))
        Invalido(nome, valor, esperado);
    return DmaDeDiaMesAno(dia, mes, ano);
}

// Order and repetitions are kept. An empty value gives an empty list, while an empty item inside a
// list ("1,,2" or "1,") is refused. `maximo` must not exceed 4294967295, or the cast to 32 bits
// would lose digits.
std::vector<std::uint32_t> ListaNumeros(std::string_view nome, std::string_view valor, long long maximo)
{
    std::vector<std::uint32_t> numeros;
    if (valor.empty())
        return numeros;
    std::size_t inicio = 0;
    while (true) {
        const std::size_t fim = valor.find(',', inicio);
        std::string_view parte = valor.substr(inicio, fim == std::string_view::npos ? fim : fim - inicio);
        while (!parte.empty() && parte.front() == ' ')
            parte.remove_prefix(1);
        while (!parte.empty() && parte.back() == ' ')
            parte.remove_suffix(1);
        const auto n = Inteiro(parte);
        if (!n || *n < 0 || *n > maximo)
            Invalido(nome, valor, "esperada uma lista de números de 0 a " + std::to_string(maximo) +
                                      " separados por vírgulas");
        numeros.push_back(static_cast<std::uint32_t>(*n));
        if (fim == std::string_view::npos)
            break;
        inicio = fim + 1;
    }
    return numeros;
}

// Copies as many bytes as T has, so the caller casts to the exact type of the field: a plain int
// given for a U8 would overwrite the three bytes after it. memcpy also asks no alignment of the
// destination.
template <class T>
void Grava(std::byte* destino, T valor)
{
    std::memcpy(destino, &valor, sizeof valor);
}

// Each case checks the value completely before it touches the record, so a refused value leaves
// the field as it was.
void GravaCampo(PedidoRelatorio& pedido, const Campo& campo, std::string_view valor)
{
    std::byte* destino = Base(pedido, campo.registro) + campo.deslocamento;
    const std::string_view nome = campo.nome;
    switch (campo.tipo) {
    case Tipo::Texto:
    case Tipo::Codigo: {
        // Converted before it is measured, so the limit counts one byte per character: "ação"
        // takes 4 bytes, not the 6 of its UTF-8 form.
        const std::string texto = TextoLatin1(valor);
        const std::size_t maximo = campo.tipo == Tipo::Texto ? campo.tamanho - 1 : campo.tamanho;
        if (texto.size() > maximo)
            Invalido(nome, valor, "no máximo " + std::to_string(maximo) + " caracteres");
        // Clearing the whole member ends a Texto with its NUL and leaves nothing of a longer
        // earlier value; a Codigo of full size gets no NUL.
        std::memset(destino, 0, campo.tamanho);
        std::memcpy(destino, texto.data(), texto.size());
        break;
    }
    case Tipo::Caractere: {
        const std::string texto = TextoLatin1(valor);
        // The number wins over the character: "1" stores the byte 1 and not the digit, which has
        // to be given by its code, "49". "N" is no number and stores its letter; an empty value is
        // neither and is refused.
        const auto n = Inteiro(texto);
        if (n && *n >= -128 && *n <= 255)
            Grava(destino, static_cast<char>(*n));
        else if (texto.size() == 1)
            Grava(destino, texto[0]);
        else
            Invalido(nome, valor, "esperado um número de -128 a 255 ou um caractere");
        break;
    }
    case Tipo::U8: Grava(destino, static_cast<std::uint8_t>(InteiroEntre(nome, valor, 0, 255))); break;
    case Tipo::U16: Grava(destino, static_cast<std::uint16_t>(InteiroEntre(nome, valor, 0, 65535))); break;
    case Tipo::U32: Grava(destino, static_cast<std::uint32_t>(InteiroEntre(nome, valor, 0, 4294967295LL))); break;
    case Tipo::I32:
        Grava(destino, static_cast<std::int32_t>(InteiroEntre(nome, valor, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max())));
        break;
    case Tipo::I64:
        Grava(destino, static_cast<std::int64_t>(InteiroEntre(nome, valor, std::numeric_limits<long long>::min(),
                                                             std::numeric_limits<long long>::max())));
        break;
    case Tipo::R4: {
        const double d = Real(nome, valor);
        // Checked as a double first, because converting a value outside float's range is
        // undefined.
        if (std::fabs(d) > std::numeric_limits<float>::max())
            Invalido(nome, valor, "número grande demais");
        Grava(destino, static_cast<float>(d));
        break;
    }
    case Tipo::R8: Grava(destino, Real(nome, valor)); break;
    case Tipo::Moeda: Grava(destino, Moeda(nome, valor)); break;
    case Tipo::Data: Grava(destino, Data(nome, valor)); break;
    case Tipo::ListaU16: {
        const auto numeros = ListaNumeros(nome, valor, 65535);
        const std::size_t capacidade = campo.tamanho / sizeof(std::uint16_t);
        if (numeros.size() > capacidade)
            Invalido(nome, valor, "no máximo " + std::to_string(capacidade) + " números");
        std::memset(destino, 0, campo.tamanho);
        for (std::size_t i = 0; i < numeros.size(); ++i)
            Grava(destino + i * sizeof(std::uint16_t), static_cast<std::uint16_t>(numeros[i]));
        break;
    }
    case Tipo::ListaFiliais: {
        // Each number is an index into the flags, so the highest is the size less one; "1,3" sets
        // flags 1 and 3 and clears the others, dropping what an earlier assignment had set.
        const auto numeros = ListaNumeros(nome, valor, static_cast<long long>(campo.tamanho) - 1);
        std::memset(destino, 0, campo.tamanho);
        for (const std::uint32_t filial : numeros)
            destino[filial] = std::byte{1};
        break;
    }
    }
}

}   // namespace

PedidoRelatorio::PedidoRelatorio()
{
    // A new client object has no earlier output to append to.
    relatorio.lCriarArquivo = 1;
}

// Tells UTF-8 from Latin-1 by trying: well-formed UTF-8 is converted, and the first sequence that
// breaks the form makes the function return the whole input unchanged as Latin-1. Latin-1 text
// whose accented bytes happen to form UTF-8 is converted too.
std::string TextoLatin1(std::string_view texto)
{
    std::string latin1;
    latin1.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const auto c = static_cast<unsigned char>(texto[i]);
        if (c < 0x80) {
            latin1.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // A lead byte and its continuation bytes; anything else means the text is Latin-1.
        const int seguintes = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (seguintes < 0)
            return std::string(texto);
        // The shift drops the length bits of the lead byte. For "ç" (C3 A7) one byte follows: C3 &
        // 1F is 3, and 3 << 6 joined with the low bits 27 gives E7, its Latin-1 code.
        std::uint32_t ponto = c & (0x3F >> seguintes);
        for (int k = 1; k <= seguintes; ++k) {
            if (i + static_cast<std::size_t>(k) >= texto.size())
                return std::string(texto);
            const auto d = static_cast<unsigned char>(texto[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80)
                return std::string(texto);
            ponto = (ponto << 6) | (d & 0x3F);
        }
        const std::uint32_t minimo = seguintes == 1 ? 0x80 : seguintes == 2 ? 0x800 : 0x10000;
        if (ponto < minimo)
            return std::string(texto);   // an overlong form is no UTF-8
        // The sequence is well formed, so the character is taken as meant: the euro sign (20AC)
        // has no Latin-1 byte and throws rather than being replaced.
        if (ponto > 0xFF)
            throw ErroPedido("O texto " + Citado(texto) +
                             " tem um caractere que não existe no código Latin-1 (ISO-8859-1).");
        latin1.push_back(static_cast<char>(ponto));
        i += static_cast<std::size_t>(seguintes) + 1;
    }
    return latin1;
}

// The special names are tried first because "SetPonteiros.3" has a dot and would otherwise be read
// as a record and a field. Names are compared exactly, upper and lower case included.
void AtribuiCampo(PedidoRelatorio& pedido, std::string_view nome, std::string_view valor)
{
    for (const Lista& lista : kListas) {
        if (nome == lista.nome) {
            auto& destino = pedido.*lista.membro;
            destino.clear();
            for (const std::uint32_t id : ListaNumeros(nome, valor, 4294967295LL))
                destino.push_back(_RegPosicao{id});
            return;
        }
    }
    if (nome.starts_with(kPonteiros)) {
        const std::string_view tipo = nome.substr(kPonteiros.size());
        const auto n = Inteiro(tipo);
        if (!n || *n < 0 || *n > 255 || tipo.front() == '+' || tipo.front() == '-')
            throw ErroPedido("Tipo de cadastro inválido em " + std::string(nome) + " (esperado SetPonteiros.N, N de 0 a 255).");
        pedido.ponteiros[static_cast<std::uint8_t>(*n)] = ListaNumeros(nome, valor, 4294967295LL);
        return;
    }

    // "REGISTRO.campo" or "campo".
    std::string_view registro;
    std::string_view campo = nome;
    if (const std::size_t ponto = nome.find('.'); ponto != std::string_view::npos) {
        registro = nome.substr(0, ponto);
        campo = nome.substr(ponto + 1);
    }
    const Campo* achado = nullptr;
    std::string candidatos;
    // The search goes on after a match to find a second one: "Filial" is in both
    // DCP_REL_PARAMETROS and DCP_REL_PESQUISA and throws with the two full names, while
    // "DCP_REL_PESQUISA.Filial" finds one.
    for (const Campo& c : kCampos) {
        if (campo != c.nome || (!registro.empty() && registro != NomeRegistro(c.registro)))
            continue;
        candidatos += (candidatos.empty() ? "" : " ou ") + std::string(NomeRegistro(c.registro)) + "." + c.nome;
        if (achado)
            throw ErroPedido("O campo " + std::string(nome) + " existe em mais de um registro: use " + candidatos + ".");
        achado = &c;
    }
    if (!achado)
        throw ErroPedido("Campo desconhecido: " + std::string(nome) + " (veja --campos).");
    GravaCampo(pedido, *achado, valor);
    // The flags follow the stored bytes: an empty company or layout counts as not given and sets
    // its flag back to false. The number's flag is set by any accepted value, its range being left
    // to ValidaPedido.
    if (achado->registro == Registro::Parametros && campo == "sEmpresa")
        pedido.temEmpresa = pedido.parametros.sEmpresa[0] != '\0';
    else if (achado->registro == Registro::Relatorio && campo == "hMetodoAcesso")
        pedido.temNumero = true;
    else if (achado->registro == Registro::Relatorio && campo == "sNomeArquivoADR")
        pedido.temLayout = pedido.relatorio.sNomeArquivoADR[0] != '\0';
}

// Lines are applied as they are read, so when one throws, those before it have already changed
// `pedido`.
void LePedido(PedidoRelatorio& pedido, std::istream& entrada, const std::string& origem)
{
    std::string linha;
    int numero = 0;
    // Returns a view into its argument, good only until the next getline changes `linha`. The \r
    // is trimmed so that files with CRLF line ends read the same.
    const auto apara = [](std::string_view t) {
        const std::size_t inicio = t.find_first_not_of(" \t\r");
        if (inicio == std::string_view::npos)
            return std::string_view();
        const std::size_t fim = t.find_last_not_of(" \t\r");
        return t.substr(inicio, fim - inicio + 1);
    };
    while (std::getline(entrada, linha)) {
        ++numero;
        std::string_view texto = apara(linha);
        if (numero == 1 && texto.starts_with("\xEF\xBB\xBF"))   // a byte-order mark
            texto = apara(texto.substr(3));
        if (texto.empty() || texto.front() == '#' || texto.front() == ';')
            continue;
        // The first = divides the line, so a value may contain others; a # after the value belongs
        // to it as well.
        const std::size_t igual = texto.find('=');
        const std::string onde = origem + ", linha " + std::to_string(numero) + ": ";
        if (igual == std::string_view::npos)
            throw ErroPedido(onde + "esperado nome=valor.");
        const std::string_view nome = apara(texto.substr(0, igual));
        std::string_view valor = apara(texto.substr(igual + 1));
        // Quotes are taken off after the trimming, which lets a value keep spaces at its ends; a
        // lone quote stays, as the size test asks for two.
        if (valor.size() >= 2 && valor.front() == '"' && valor.back() == '"')
            valor = valor.substr(1, valor.size() - 2);
        try {
            AtribuiCampo(pedido, nome, valor);
        } catch (const ErroPedido& e) {
            throw ErroPedido(onde + e.what());
        }
    }
    // getline ends the loop both at the end of the input and on a failed read; bad() tells the
    // second from the first.
    if (entrada.bad())
        throw ErroPedido("Não foi possível ler o pedido de " + origem + ".");
}

void LeArquivoPedido(PedidoRelatorio& pedido, const std::filesystem::path& arquivo)
{
    // With the system's reason, as the client's other file errors are told.
    const auto naoLido = [&arquivo](int numero) {
        return ErroPedido("Não foi possível ler o arquivo de pedido " + arquivo.string() + " (" +
                          std::strerror(numero) + ").");
    };
    // Cleared so that an older error is not reported as this one's; EIO is used when the stream
    // fails without setting errno.
    errno = 0;
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada)
        throw naoLido(errno != 0 ? errno : EIO);
    // Opening a directory for reading can succeed on POSIX systems, and the failure would show up
    // only while reading. The overload with error_code does not throw.
    std::error_code erro;
    if (std::filesystem::is_directory(arquivo, erro))
        throw naoLido(EISDIR);
    LePedido(pedido, entrada, arquivo.string());
}

// Works from the flags to tell what was given, and throws at the first item missing or out of
// range. Passing says nothing of the other fields, nor of whether the layout exists.
void ValidaPedido(const PedidoRelatorio& pedido)
{
    if (!pedido.temEmpresa)
        throw ErroPedido("Falta a empresa (sEmpresa ou --empresa).");
    if (!pedido.temNumero)
        throw ErroPedido("Falta o número do relatório (hMetodoAcesso ou --relatorio).");
    const int numero = pedido.relatorio.hMetodoAcesso;
    if (numero < kPrimeiroRelatorio || numero > kUltimoRelatorio)
        throw ErroPedido("Número de relatório inválido: " + std::to_string(numero) + " (os relatórios vão de " +
                         std::to_string(kPrimeiroRelatorio) + " a " + std::to_string(kUltimoRelatorio) + ").");
    if (!pedido.temLayout)
        throw ErroPedido("Falta o layout do relatório (sNomeArquivoADR ou --layout).");
}

// A heading is written whenever the record changes, so the fields of a record must stay together
// in kCampos or its heading comes out twice.
std::string ListaDeCampos()
{
    std::string texto;
    std::optional<Registro> atual;
    std::size_t coluna = 0;
    for (const Campo& campo : kCampos) {
        if (campo.registro != atual) {
            atual = campo.registro;
            texto += std::string(texto.empty() ? "" : "\n") + NomeRegistro(campo.registro) + ":\n ";
            coluna = 1;
        }
        const std::size_t largura = std::strlen(campo.nome) + 1;
        // `largura` counts the space before the name: at column 70 a name of 8 characters would
        // reach 79 and goes to a new line.
        if (coluna + largura > 78) {
            texto += "\n ";
            coluna = 1;
        }
        texto += " ";
        texto += campo.nome;
        coluna += largura;
    }
    texto += "\nListas (números separados por vírgulas):\n";
    for (const Lista& lista : kListas)
        texto += std::string("  ") + lista.nome + "\n";
    texto += "  SetPonteiros.N (N: o tipo de cadastro)\n";
    return texto;
}

}   // namespace qk::cliente
