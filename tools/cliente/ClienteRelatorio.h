// What the suite's client does with the report server: creates a ZTCPGerador object in the
// server's own process (or on another machine), passes a request with the methods of
// IZTCPGerador in the order the server expects, runs it and fetches the printed report, the
// map file and the error report chunk by chunk.
#pragma once

#include "idl/gerador/IZTCPGerador.h"
#include "platform/com/ComPtr.h"
#include "tools/cliente/PedidoRelatorio.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qk::cliente {

// The result ImprimirRelatorio gives when it cannot reach the company/branch component.
constexpr HRESULT kEmpresaInacessivel = 19899;

// Creates a ZTCPGerador object out of process: in the local server program, or on the
// machine named (empty: as the class's registration says; a name of this machine: the local
// server program). The creation's result.
HRESULT CriaGerador(const std::string& maquina, qk::com::ComPtr<IZTCPGerador>& gerador);

// Receives the text of a streamed file, chunk by chunk (Latin-1 bytes as the server sent
// them); false when the text could not be kept (the transfer then stops).
using Destino = std::function<bool(std::string_view trecho)>;

enum class Situacao {
    Impresso,            // the report was printed and fetched
    ImpressoSemArquivo,  // the report ran and printed nothing: the server has no printed file
    NaoImpresso,         // the server answered plImpressaoOk 0
    EmpresaInacessivel,  // ImprimirRelatorio answered 19899
    FalhaComunicacao,    // a call failed, or a file could not be fetched
    FalhaDestino,        // a destination refused the text
};

struct ResultadoPedido {
    Situacao situacao = Situacao::FalhaComunicacao;
    HRESULT hr = S_OK;            // the failed call's result (FalhaComunicacao)
    std::string mensagem;         // Latin-1: the server's sMsgErro, or the client's own text
    std::string relatorioErros;   // the error report the run left (Latin-1), maybe empty
    bool relatorioRecebido = false;  // the printed report reached its destination whole
    bool semMapa = false;            // a map was asked for and the layout makes none
};

// The stages of a request, as ExecutaPedido enters them: the calls that pass the request
// (answered at once by a server that is free), ImprimirRelatorio (the server makes the report),
// the transfer of the files.
enum class Etapa { Preparacao, Geracao, Recebimento };
using AvisoEtapa = std::function<void(Etapa)>;

// Runs one request on the object: the parameter methods, ImprimirRelatorio, the printed
// report into `relatorio`, the map file into `mapa` when given, the error report, Finaliza.
// A layout whose *s lines ask for no map leaves no map file: the request still succeeds, with
// `semMapa` set. Every call of the request is made even when the report was not printed, so
// that the server deletes the files the run left. `etapa`, when given, is told each stage as
// it starts.
ResultadoPedido ExecutaPedido(IZTCPGerador& gerador, const PedidoRelatorio& pedido, const Destino& relatorio,
                              const Destino* mapa = nullptr, const AvisoEtapa* etapa = nullptr);

// The client's text for a result code: "0x80070002" followed by the system's text when it
// has one.
std::string TextoResultado(HRESULT hr);

// What a failed creation on another machine means, in the client's words (Latin-1): no
// certificate configured, this machine's certificate refused by the server, the server's
// certificate not naming the host or not accepted here, the server not reached; and a
// `maquina` that names this machine (served locally only). `maquina` is the name given
// (empty: the class's RemoteServerName). Empty when the creation was not a remote one.
std::string ExplicaFalhaRemota(HRESULT hr, const std::string& maquina);

// What is wrong with the form of a machine's name given to the client ("host", "host:port",
// "[IPv6]", "[IPv6]:port"), in the client's words (Latin-1), naming the name: an empty name,
// no host before the port, a port that is not written as a number from 1 to 65535 (digits
// alone, no zero before them), a character that no host name has (a space, a tab, a control
// character), two colons or more outside brackets in what is no IPv6 address, a bracket
// that holds no IPv6 address. Empty when the form is good (the name may still name no machine).
std::string ProblemaNomeMaquina(const std::string& maquina);

// The machine the object is created on when it is not this one: `maquina` (empty: the
// class's RemoteServerName); empty when the local server serves the request.
std::string MaquinaRemota(const std::string& maquina);

}   // namespace qk::cliente
