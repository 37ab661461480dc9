#include "tools/cliente/ClienteRelatorio.h"

#include "platform/com/Com.h"
#include "platform/com/ServerRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/win/Bstr.h"
#include "platform/win/ErrorText.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace qk::cliente {
namespace {

// The text of a chunk: up to its NUL, never beyond the 1020 bytes.
std::string_view Trecho(const strBuffer& buffer)
{
    const char* inicio = reinterpret_cast<const char*>(&buffer);
    const void* nul = std::memchr(inicio, '\0', sizeof buffer);
    return {inicio, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - inicio) : sizeof buffer};
}

// The array of a list, or null for an empty one (a count of 0 travels with no elements).
template <class T>
T* Elementos(const std::vector<T>& lista)
{
    return lista.empty() ? nullptr : const_cast<T*>(lista.data());
}

// How the transfer of one streamed file ended.
enum class FimTransferencia {
    Completo,     // the file's end was read
    SemArquivo,   // the server could not open the file (there is none): retorno 2
    Recusado,     // the destination refused the text
    TrechoVazio,  // an empty chunk came before the end
    Falha,        // a call failed
};

// One streamed file: `copia` fetches the next chunk (retorno, ret_erro, buffer, end) until
// the end. `retorno` and `ret_erro` keep the last call's; `hr` its result.
template <class Copia>
FimTransferencia Transfere(Copia copia, const Destino* destino, std::int16_t& retorno, std::uint32_t& ret_erro,
                           HRESULT& hr)
{
    while (true) {
        strBuffer buffer{};
        std::int32_t fim = 0;
        retorno = 0;
        ret_erro = 0;
        hr = copia(&retorno, &ret_erro, &buffer, &fim);
        if (FAILED(hr))
            return FimTransferencia::Falha;
        // 4: the file could not be deleted at its end, but the chunk is good.
        if (retorno != 0 && retorno != 4)
            return FimTransferencia::SemArquivo;
        const std::string_view trecho = Trecho(buffer);
        if (destino && !trecho.empty() && !(*destino)(trecho))
            return FimTransferencia::Recusado;
        if (fim != 0)
            return FimTransferencia::Completo;
        // Only the last chunk of a file may be empty: a server that went on sending empty
        // chunks would keep the client here for ever.
        if (trecho.empty())
            return FimTransferencia::TrechoVazio;
    }
}

std::string Formata(const char* formato, auto... valores)
{
    char texto[512];
    std::snprintf(texto, sizeof texto, formato, valores...);
    return texto;
}

// The port a machine's name gives after its colon ("host:port", "[IPv6]:port"), as written,
// whether or not it is a port; empty when the name gives none.
std::string PortaEscrita(const std::string& nome)
{
    if (nome.starts_with('[')) {
        const std::size_t fecha = nome.find(']');
        return fecha != std::string::npos && nome.size() > fecha + 1 && nome[fecha + 1] == ':' ? nome.substr(fecha + 2)
                                                                                                 : std::string();
    }
    const std::size_t dois = nome.find(':');
    // Two colons or more: an IPv6 address without brackets, no port.
    return dois != std::string::npos && nome.find(':', dois + 1) == std::string::npos ? nome.substr(dois + 1)
                                                                                      : std::string();
}

// What is wrong with the form of a machine name given with two colons or more and no
// brackets, which no address takes (127.0.0.3:47431:1, ::1:47431): an IPv6 address with a
// port goes between brackets. Empty when the name is a whole IPv6 address (no port given), or
// not of that form.
std::string Visivel(const std::string& nome);

std::string FormaErrada(const std::string& nome)
{
    const std::size_t ultimo = nome.rfind(':');
    if (nome.starts_with('[') || ultimo == std::string::npos || nome.find(':') == ultimo)
        return {};
    in6_addr endereco{};
    if (::inet_pton(AF_INET6, nome.c_str(), &endereco) == 1)
        return {};
    const std::string antes = nome.substr(0, ultimo);
    const std::string depois = nome.substr(ultimo + 1);
    const bool porta = !depois.empty() && depois.size() <= 5 &&
                       depois.find_first_not_of("0123456789") == std::string::npos && std::stoul(depois) >= 1 &&
                       std::stoul(depois) <= 65535;
    if (porta && ::inet_pton(AF_INET6, antes.c_str(), &endereco) == 1)
        return "\"" + Visivel(nome) + "\" não é um endereço com porta: um endereço IPv6 vai entre colchetes, dê [" +
               antes + "]:" + depois + ".";
    return "\"" + Visivel(nome) + "\" não é um endereço com porta: dê NOME:porta, com um só dois-pontos, ou [endereço "
           "IPv6]:porta (um endereço IPv6 vai entre colchetes).";
}

// The characters of a name typed on the command line: its UTF-8 sequences when the whole name
// is UTF-8 (as a terminal gives it), else its bytes one by one.
std::vector<std::string> Caracteres(const std::string& nome)
{
    std::vector<std::string> caracteres;
    for (std::size_t i = 0; i < nome.size();) {
        const auto u = static_cast<unsigned char>(nome[i]);
        const std::size_t tamanho = u < 0x80 ? 1 : (u >> 5) == 0x6 ? 2 : (u >> 4) == 0xE ? 3 : (u >> 3) == 0x1E ? 4 : 0;
        bool valido = tamanho != 0 && i + tamanho <= nome.size() && !(tamanho == 2 && u < 0xC2);
        for (std::size_t k = 1; valido && k < tamanho; ++k)
            valido = (static_cast<unsigned char>(nome[i + k]) & 0xC0) == 0x80;
        if (!valido) {
            caracteres.clear();
            for (const char c : nome)
                caracteres.emplace_back(1, c);
            return caracteres;
        }
        caracteres.push_back(nome.substr(i, tamanho));
        i += tamanho;
    }
    return caracteres;
}

// One character as a message (Latin-1) shows it: control characters as escapes (\t, \x01), a
// UTF-8 character as its Latin-1 letter when it has one (the message reaches the terminal in
// UTF-8 again), else as \u and its code.
std::string CaractereVisivel(const std::string& caractere)
{
    if (caractere.size() == 1) {
        const auto u = static_cast<unsigned char>(caractere[0]);
        if (u == '\t')
            return "\\t";
        if (u == '\n')
            return "\\n";
        if (u < 0x20 || u == 0x7F)
            return Formata("\\x%02X", u);
        return caractere;
    }
    const auto u = static_cast<unsigned char>(caractere[0]);
    std::uint32_t codigo = u & (caractere.size() == 2 ? 0x1F : caractere.size() == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < caractere.size(); ++k)
        codigo = (codigo << 6) | (static_cast<unsigned char>(caractere[k]) & 0x3F);
    if (codigo >= 0xA0 && codigo <= 0xFF)
        return std::string(1, static_cast<char>(codigo));
    return Formata(codigo > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(codigo));
}

// A name as a message shows it, character by character (CaractereVisivel).
std::string Visivel(const std::string& nome)
{
    std::string texto;
    for (const std::string& caractere : Caracteres(nome))
        texto += CaractereVisivel(caractere);
    return texto;
}

// An IPv6 address as brackets hold it: the address, with an interface after '%' when given.
bool EnderecoIPv6(const std::string& texto)
{
    const std::size_t zona = texto.find('%');
    const std::string endereco = texto.substr(0, zona);
    in6_addr lido{};
    if (::inet_pton(AF_INET6, endereco.c_str(), &lido) != 1)
        return false;
    if (zona == std::string::npos)
        return true;
    const std::string interface = texto.substr(zona + 1);
    return !interface.empty() &&
           interface.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
               std::string::npos;
}

}   // namespace

std::string ProblemaNomeMaquina(const std::string& nome)
{
    const std::string aspas = "\"" + Visivel(nome) + "\"";
    if (nome.empty())
        return "nenhum nome foi dado: dê o nome ou o endereço da máquina do servidor (NOME, NOME:porta, [endereço "
               "IPv6] ou [endereço IPv6]:porta).";
    const std::vector<std::string> caracteres = Caracteres(nome);
    for (std::size_t i = 0; i < caracteres.size(); ++i) {
        const auto u = static_cast<unsigned char>(caracteres[i][0]);
        if (caracteres[i].size() == 1 && (u <= 0x20 || u == 0x7F))
            return aspas + " tem " + (u == ' ' ? std::string("um espaço") : "um caractere de controle (" +
                                                                                Visivel(caracteres[i]) + ")") +
                   Formata(" na posição %zu: um nome de máquina não tem espaços nem caracteres de controle.", i + 1);
    }
    // The host and the port as written.
    std::string host;
    std::optional<std::string> porta;
    if (nome.starts_with('[')) {
        const std::size_t fecha = nome.find(']');
        if (fecha == std::string::npos)
            return aspas + " abre um colchete e não o fecha: dê [endereço IPv6] ou [endereço IPv6]:porta.";
        host = nome.substr(1, fecha - 1);
        const std::string resto = nome.substr(fecha + 1);
        if (!resto.empty() && resto[0] != ':')
            return aspas + " tem \"" + Visivel(resto) + "\" depois do colchete: dê [endereço IPv6]:porta.";
        if (!resto.empty())
            porta = resto.substr(1);
        if (!EnderecoIPv6(host))
            return aspas + ": \"" + Visivel(host) + "\" não é um endereço IPv6 (entre colchetes vai só um endereço "
                           "IPv6).";
    } else {
        const std::size_t dois = nome.find(':');
        if (dois != std::string::npos && nome.find(':', dois + 1) != std::string::npos) {
            if (EnderecoIPv6(nome))
                return {};
            return FormaErrada(nome);
        }
        host = nome.substr(0, dois);
        if (dois != std::string::npos)
            porta = nome.substr(dois + 1);
        if (host.empty())
            return aspas + ": falta o nome da máquina antes de \":" + Visivel(*porta) + "\": dê NOME:porta.";
        const std::size_t estranho =
            host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_");
        // The whole character there, however many bytes it takes.
        std::string caractere;
        std::size_t lidos = 0;
        for (const std::string& c : Caracteres(host)) {
            if (estranho == std::string::npos || lidos >= estranho) {
                caractere = c;
                break;
            }
            lidos += c.size();
        }
        if (estranho != std::string::npos)
            return aspas + " tem o caractere \"" + Visivel(caractere) +
                   "\", que nenhum nome de máquina tem: um nome tem letras, algarismos, pontos e hífens; um "
                   "endereço IPv6 com porta vai entre colchetes ([endereço IPv6]:porta).";
    }
    if (porta) {
        const bool numero = !porta->empty() && porta->size() <= 5 &&
                            porta->find_first_not_of("0123456789") == std::string::npos && (*porta)[0] != '0' &&
                            std::stoul(*porta) <= 65535;
        if (!numero)
            return aspas + ": a porta \"" + Visivel(*porta) +
                   "\" não é válida: dê um número de 1 a 65535, sem zeros à esquerda (NOME:porta, ou [endereço "
                   "IPv6]:porta).";
    }
    return {};
}

std::string MaquinaRemota(const std::string& maquina)
{
    const std::string nome = maquina.empty() ? qk::com::ReadClassServerInfo(CLSID_ZTCPGerador).remoteServerName : maquina;
    if (nome.empty())
        return {};
    std::string host;
    std::optional<std::uint16_t> porta;
    qk::com::SplitMachineName(nome, host, porta);
    return qk::com::IsLocalMachine(host) ? std::string() : nome;
}

std::string TextoResultado(HRESULT hr)
{
    std::string texto = Formata("0x%08X", static_cast<unsigned>(hr));
    const std::string sistema = qk::platform::SystemMessageText(static_cast<DWORD>(hr));
    if (!sistema.empty())
        texto += ": " + sistema;
    return texto;
}

std::string ExplicaFalhaRemota(HRESULT hr, const std::string& maquina)
{
    const qk::com::ClassServerInfo classe = qk::com::ReadClassServerInfo(CLSID_ZTCPGerador);
    const std::string nome = maquina.empty() ? classe.remoteServerName : maquina;
    if (nome.empty())
        return {};
    std::string host;
    std::optional<std::uint16_t> porta;
    qk::com::SplitMachineName(nome, host, porta);
    if (qk::com::IsLocalMachine(host)) {
        if (hr != REGDB_E_CLASSNOTREG)
            return {};
        // Named as every other failure of --maquina is: host:port (the registry's TcpPort when
        // the name has none) and the result code.
        const std::optional<std::uint16_t> portaLocal = porta ? porta : classe.tcpPort;
        const std::string ondeLocal =
            portaLocal ? (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                             std::to_string(*portaLocal)
                       : host;
        return "Não foi possível criar o objeto ZTCPGerador no servidor de relatórios de " + ondeLocal +
               Formata(" (0x%08X): \"", static_cast<unsigned>(hr)) + nome +
               "\" é esta máquina: os nomes de loopback (localhost, 127.0.0.1, ::1) e o nome desta máquina são "
               "sempre servidos localmente, pelo ZTCPGeradorS registrado no registro desta máquina (" +
               qk::registry::RegistryPath() +
               "), que não o tem. Para o servidor de outra máquina, dê o nome ou o endereço dela (nesta mesma "
               "máquina, para experimentar: 127.0.0.2).";
    }
    const std::string codigo = Formata("0x%08X", static_cast<unsigned>(hr));
    if (const std::string escrita = PortaEscrita(nome); !porta && !escrita.empty())
        return "Não foi possível criar o objeto ZTCPGerador no servidor de relatórios de " + nome + " (" + codigo +
               "): a porta \"" + escrita + "\" não é válida: dê um número de 1 a 65535 (NOME:porta, ou "
               "[endereço IPv6]:porta).";
    if (const std::string forma = FormaErrada(nome); !porta && !forma.empty())
        return "Não foi possível criar o objeto ZTCPGerador no servidor de relatórios de " + nome + " (" + codigo +
               "): " + forma;
    if (!porta)
        porta = classe.tcpPort;
    const std::string onde = porta ? (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                                         std::to_string(*porta)
                                   : host;
    const std::string inicio = "Não foi possível criar o objeto ZTCPGerador no servidor de relatórios de " + onde +
                               " (" + codigo + "): ";
    switch (hr) {
    case RPC_E_REMOTE_DISABLED: {
        if (!porta)
            return inicio + "falta a porta: dê " +
                   (host.find(':') != std::string::npos ? "[" + host + "]:porta (um endereço IPv6 vai entre colchetes)"
                                                        : std::string("NOME:porta")) +
                   " em --maquina, ou o valor TcpPort (REG_DWORD) na AppID da classe ZTCPGerador no registro deste "
                   "cliente.";
        const std::string problema = qk::com::TlsSettingsProblem();
        if (!problema.empty())
            return inicio + "o uso remoto não está configurado neste cliente: " + problema +
                   ". O cliente precisa do certificado da autoridade, do seu próprio certificado e da sua chave "
                   "privada (CACertificate, Certificate e PrivateKey em HKEY_LOCAL_MACHINE\\" +
                   qk::com::kTransportKey + ").";
        return inicio + "o módulo do transporte remoto (gRPC) não pôde ser carregado.";
    }
    case SEC_E_NO_CREDENTIALS_HR:
        return inicio + "o certificado deste cliente não pode ser usado: " + qk::com::TlsContentProblem() + ".";
    case SEC_E_CERT_UNKNOWN_HR:
        return inicio + "o servidor não aceitou o certificado deste cliente (valor Certificate) e fechou a conexão "
                        "no acordo TLS: o certificado precisa ter sido assinado pela autoridade que o servidor usa "
                        "(CACertificate dele) e estar na validade.";
    case SEC_E_WRONG_PRINCIPAL_HR:
        return inicio + "o nome \"" + host + "\" não está no certificado do servidor: os nomes alternativos "
                        "(subjectAltName) do certificado do servidor precisam conter o nome ou o endereço que o "
                        "cliente usa.";
    case SEC_E_UNTRUSTED_ROOT_HR:
        return inicio + "o certificado do servidor não foi aceito por este cliente: não foi assinado pela "
                        "autoridade deste cliente (valor CACertificate) ou está fora da validade.";
    case ERROR_TOO_MANY_SESS_HR:
        return inicio + "o servidor recusou a sessão: este cliente (o seu certificado, deste endereço) já tem abertas "
                        "todas as sessões que o servidor dá a um cliente (MaxSessionsPerClient em "
                        "HKEY_LOCAL_MACHINE\\" +
               std::string(qk::com::kTransportKey) +
               ", no registro de lá; 16 se não for dado). Os outros clientes seguem sendo servidos. Tente de novo "
               "quando as outras sessões deste cliente terminarem.";
    case RPC_S_SERVER_TOO_BUSY_HR:
        return inicio + "o servidor recusou a sessão: já atende tantas quantas os seus limites permitem (MaxThreads, "
                        "MaxStreamsPerConnection e MemoryQuotaMB em HKEY_LOCAL_MACHINE\\" +
               std::string(qk::com::kTransportKey) + ", no registro de lá). Tente de novo mais tarde.";
    case RPC_S_SERVER_UNAVAILABLE_HR:
        return inicio + "o servidor não pôde ser alcançado: nenhum servidor de relatórios escuta nesse endereço e "
                        "porta (ZTCPGeradorS -Remote, lá), o nome não é conhecido, a rede o impede, ou o que "
                        "escuta lá não fala TLS.";
    default:
        return {};
    }
}

HRESULT CriaGerador(const std::string& maquina, qk::com::ComPtr<IZTCPGerador>& gerador)
{
    std::u16string nome = Latin1ToWide(maquina);
    COSERVERINFO servidor{};
    servidor.pwszName = nome.data();
    MULTI_QI interface{&IID_IZTCPGerador, nullptr, S_OK};
    const HRESULT hr =
        CoCreateInstanceEx(CLSID_ZTCPGerador, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                           maquina.empty() ? nullptr : &servidor, 1, &interface);
    gerador = nullptr;
    // A server that ends between the object's creation and the interface's question: the
    // call says only that no interface was given (E_NOINTERFACE); the entry says why. One
    // whose objects or apartment are gone, or that is ending, is a server no longer there.
    const auto porque = [](HRESULT falha) {
        if (falha == RPC_E_DISCONNECTED || falha == RPC_E_INVALID_OBJECT || falha == CO_E_SERVER_STOPPING)
            return RPC_S_SERVER_UNAVAILABLE_HR;
        return falha;
    };
    if (FAILED(hr))
        return porque(FAILED(interface.hr) ? interface.hr : hr);
    // The creation's reference becomes the holder's.
    gerador.Attach(static_cast<IZTCPGerador*>(interface.pItf));
    if (FAILED(interface.hr) || !gerador) {
        gerador = nullptr;
        return FAILED(interface.hr) ? porque(interface.hr) : E_NOINTERFACE;
    }
    return S_OK;
}

ResultadoPedido ExecutaPedido(IZTCPGerador& gerador, const PedidoRelatorio& pedido, const Destino& relatorio,
                              const Destino* mapa, const AvisoEtapa* etapa)
{
    const auto avisa = [etapa](Etapa e) {
        if (etapa && *etapa)
            (*etapa)(e);
    };
    ResultadoPedido resultado;
    // After a failed call nothing more is asked: the release of the object ends the request
    // on the server as Finaliza would.
    const auto falhou = [&](HRESULT hr) {
        if (SUCCEEDED(hr))
            return false;
        resultado.situacao = Situacao::FalhaComunicacao;
        resultado.hr = hr;
        resultado.mensagem = "Falha na comunicação com o servidor de relatórios (" + TextoResultado(hr) + ").";
        return true;
    };

    // The records go by pointer into the interface; the request itself stays as it is.
    PedidoRelatorio copia = pedido;
    avisa(Etapa::Preparacao);
    if (falhou(gerador.Inicializa()) || falhou(gerador.PassaFiliais(&copia.filiais)) ||
        falhou(gerador.PassaListaDeCampoSolicitados(0, nullptr)) ||
        falhou(gerador.PassaDadosInformados(&copia.dadosInformados)) ||
        falhou(gerador.SetParamFiltroBens(&copia.filtro)) || falhou(gerador.SetParametrosPesquisa(&copia.pesquisa)) ||
        falhou(gerador.SetRegistroConta(0, nullptr)) ||
        falhou(gerador.SetRegistroPosicoes(static_cast<std::uint32_t>(copia.posicoesContas.size()),
                                           Elementos(copia.posicoesContas))) ||
        falhou(gerador.SetRegistroGerencial(0, nullptr)) ||
        falhou(gerador.SetRegistroPosicoesGerencial(static_cast<std::uint32_t>(copia.posicoesGerenciais.size()),
                                                    Elementos(copia.posicoesGerenciais))) ||
        falhou(gerador.SetPosicoesEspecies(static_cast<std::uint32_t>(copia.posicoesEspecies.size()),
                                           Elementos(copia.posicoesEspecies))) ||
        falhou(gerador.SetRegistroPosicoesBens(static_cast<std::uint32_t>(copia.posicoesBens.size()),
                                               Elementos(copia.posicoesBens))) ||
        falhou(gerador.ZeraPonteiros()))
        return resultado;
    for (auto& [tipo, ids] : copia.ponteiros)
        if (falhou(gerador.SetPonteiros(tipo, static_cast<std::uint32_t>(ids.size()), Elementos(ids))))
            return resultado;

    std::int32_t impresso = 0;
    char mensagem[256] = {};
    avisa(Etapa::Geracao);
    const HRESULT hr = gerador.ImprimirRelatorio(&copia.parametros, &copia.relatorio, &impresso, mensagem);
    avisa(Etapa::Recebimento);
    if (falhou(hr))
        return resultado;
    if (hr == kEmpresaInacessivel) {
        gerador.Finaliza();
        resultado.situacao = Situacao::EmpresaInacessivel;
        const std::string empresa(copia.parametros.sEmpresa,
                                  strnlen(copia.parametros.sEmpresa, sizeof copia.parametros.sEmpresa));
        resultado.mensagem = "A empresa " + empresa +
                             " não é conhecida ou o servidor da empresa e das filiais não pôde ser acessado.";
        // The server leaves no text with this result; should one come, it is not lost.
        const std::string_view texto(mensagem, strnlen(mensagem, sizeof mensagem));
        if (!texto.empty())
            resultado.mensagem += "\n" + std::string(texto);
        return resultado;
    }
    resultado.mensagem.assign(mensagem, strnlen(mensagem, sizeof mensagem));
    resultado.situacao = impresso != 0 ? Situacao::Impresso : Situacao::NaoImpresso;

    const auto impressao = [&gerador](std::int32_t mapeamento) {
        return [&gerador, mapeamento](std::int16_t* r, std::uint32_t* e, strBuffer* b, std::int32_t* f) {
            return gerador.CopiaArquivoImpresso(r, e, b, f, mapeamento);
        };
    };
    const auto naoEntregue = [&](const char* arquivo, std::int16_t retorno, std::uint32_t erro) {
        resultado.situacao = Situacao::FalhaComunicacao;
        resultado.mensagem = Formata("O servidor de relatórios não entregou %s (retorno %d, erro %u", arquivo,
                                     retorno, erro);
        const std::string sistema = qk::platform::SystemMessageText(erro);
        resultado.mensagem += (sistema.empty() ? "" : ": " + sistema) + ").";
    };
    // A report that ran and prints nothing leaves no printed file, and a layout that asks for
    // no map leaves no map file: the server cannot open it (retorno 2) because it does not exist.
    const auto naoExiste = [](std::int16_t retorno, std::uint32_t erro) {
        return retorno == 2 && (erro == ERROR_FILE_NOT_FOUND || erro == ERROR_PATH_NOT_FOUND);
    };
    // `faltou`, when given, lets the file be missing: it is then set and the transfer is no fault.
    const auto transfere = [&](auto copia, const Destino* destino, const char* arquivo, bool exigido,
                               bool* faltou = nullptr) {
        std::int16_t retorno = 0;
        std::uint32_t erro = 0;
        HRESULT hrCopia = S_OK;
        switch (Transfere(copia, destino, retorno, erro, hrCopia)) {
        case FimTransferencia::Completo:
            return true;
        case FimTransferencia::SemArquivo:
            if (exigido && faltou && naoExiste(retorno, erro)) {
                *faltou = true;
                return true;
            }
            if (exigido)
                naoEntregue(arquivo, retorno, erro);
            return !exigido;
        case FimTransferencia::Recusado:
            resultado.situacao = Situacao::FalhaDestino;
            return false;
        case FimTransferencia::TrechoVazio:
            resultado.situacao = Situacao::FalhaComunicacao;
            resultado.mensagem = std::string("O servidor de relatórios enviou um trecho vazio antes do fim de ") +
                                 arquivo + ".";
            return false;
        case FimTransferencia::Falha:
            break;
        }
        falhou(hrCopia);
        return false;
    };

    // Finaliza after a file that could not be had, unless a call failed.
    const auto encerra = [&] {
        if (SUCCEEDED(resultado.hr))
            gerador.Finaliza();
        return resultado;
    };
    const bool impressoOk = resultado.situacao == Situacao::Impresso;
    // A report that was not printed may still have left a printed file: it is read to its
    // end (and so deleted on the server) and thrown away.
    bool semArquivo = false;
    if (!transfere(impressao(0), impressoOk ? &relatorio : nullptr, "o relatório impresso", impressoOk, &semArquivo))
        return encerra();
    if (semArquivo)
        resultado.situacao = Situacao::ImpressoSemArquivo;
    resultado.relatorioRecebido = resultado.situacao == Situacao::Impresso;
    // The map file exists only when the layout asks for one: its absence is no fault.
    if (resultado.relatorioRecebido && mapa &&
        !transfere(impressao(1), mapa, "o arquivo de mapa", true, &resultado.semMapa))
        return encerra();
    const Destino erros = [&resultado](std::string_view trecho) {
        resultado.relatorioErros.append(trecho);
        return true;
    };
    const auto copiaErros = [&gerador](std::int16_t* r, std::uint32_t* e, strBuffer* b, std::int32_t* f) {
        return gerador.CopiaArqDeErroDoRlto(r, e, b, f);
    };
    // A run without an error report is no fault.
    if (!transfere(copiaErros, &erros, "o relatório de erros", false))
        return encerra();
    falhou(gerador.Finaliza());
    return resultado;
}

}   // namespace qk::cliente
