// A report request as the suite's client builds it for IZTCPGerador: the records of the
// interface, the lists of the SetPosicoes* methods and the id lists of SetPonteiros, filled
// field by field from "name=value" texts whose names are the records' own field names
// (sEmpresa, hMetodoAcesso, cabeca, ...).
//
// Values:
//   text fields     the text (UTF-8 or Latin-1; kept as Latin-1), at most the field's size - 1
//   number fields   a decimal number within the field's type
//   one-char fields (lFormulas, cCntb, ...) a number, or one character taken as it is
//   date fields     a number (day or month number), "dd/mm/aaaa" (a day number) or
//                   "mm/aaaa" (a month number)
//   money fields    a decimal number with ',' or '.' before at most four decimals
//   lists           numbers separated by ',' (mParam_Sort, FiliaisAtivas, SetPosicoesEspecies,
//                   SetRegistroPosicoes, SetRegistroPosicoesGerencial, SetRegistroPosicoesBens,
//                   SetPonteiros.<kind>)
// A field name found in two records (adicao, pesquisa, Filial) is written with its record:
// DCP_REL_PARAMETROS.adicao or DCP_REL_PESQUISA.adicao; any name may be written so.
//
// Every fault of a value or a name is an ErroPedido with a text for the user (Latin-1).
#pragma once

#include "idl/gerador/RegistrosGerador.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qk::cliente {

// The numbers a request may ask for: every other number selects no report on the server.
constexpr int kPrimeiroRelatorio = 2;
constexpr int kUltimoRelatorio = 40;

class ErroPedido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PedidoRelatorio {
    PedidoRelatorio();

    DEF_PARAMETROS_DIALOGO parametros{};
    DEF_RELATORIOS relatorio{};
    DCP_REL_PARAMETROS filtro{};
    DCP_REL_PESQUISA pesquisa{};
    DEF_DADOS_INFORMADOS dadosInformados{};
    DEF_FILIAIS_ATIVAS filiais{};

    std::vector<_RegPosicao> posicoesContas;       // SetRegistroPosicoes
    std::vector<_RegPosicao> posicoesGerenciais;   // SetRegistroPosicoesGerencial
    std::vector<_RegPosicao> posicoesEspecies;     // SetPosicoesEspecies
    std::vector<_RegPosicao> posicoesBens;         // SetRegistroPosicoesBens
    std::map<std::uint8_t, std::vector<std::uint32_t>> ponteiros;   // SetPonteiros by kind

    // Whether the three values without which no request runs were given.
    bool temEmpresa = false;
    bool temNumero = false;
    bool temLayout = false;
};

// Sets one field (or list) by name. Throws ErroPedido for an unknown or ambiguous name and
// for a value that is not valid for the field.
void AtribuiCampo(PedidoRelatorio& pedido, std::string_view nome, std::string_view valor);

// Reads a request file: one "name=value" per line; blank lines and lines beginning with
// '#' or ';' are skipped; spaces around the name and the value are dropped, and a value
// between double quotes keeps what is inside them. Throws ErroPedido (with the line number)
// for an unreadable file, a line without '=' and every fault of AtribuiCampo.
void LeArquivoPedido(PedidoRelatorio& pedido, const std::filesystem::path& arquivo);
// The same from a stream (standard input); `origem` names it in the messages.
void LePedido(PedidoRelatorio& pedido, std::istream& entrada, const std::string& origem);

// Checks that the request can be sent: company, report number and layout given, report
// number within kPrimeiroRelatorio..kUltimoRelatorio. Throws ErroPedido otherwise.
void ValidaPedido(const PedidoRelatorio& pedido);

// The names AtribuiCampo knows, one per line with its record, for the help text.
std::string ListaDeCampos();

// A text typed by the user (UTF-8, or Latin-1 when it is not valid UTF-8) as Latin-1.
// Throws ErroPedido for a character beyond Latin-1.
std::string TextoLatin1(std::string_view texto);

}   // namespace qk::cliente
