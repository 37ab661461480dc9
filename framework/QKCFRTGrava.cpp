// CQKCFRT: writing a party back to the registry, the import of a party from another module,
// the lists of parties, the batch and block readers, contacts and extra information with
// their caches, the cache settings, copies of the client, and the ZEZU server's further
// methods passed through.
#include "framework/QKCFRT.h"

#include "framework/QKCFRTCampos.h"
#include "framework/QKDma.h"
#include "framework/TextoRelatorio.h"
#include "platform/win/Bstr.h"
#include "platform/win/OleAuto.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

// The import found every short key it could make already taken: the key field holds 10
// characters, so after ten "9"s in front of it there is no other key to try.
constexpr HRESULT kChaveEsgotada = HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);

namespace campos = qk::cfrt;

// Serves both the tax arguments and the `Centesimos` fields, which hold 16 bits on the server. An
// amount of 12.34 becomes 1234. The largest value that fits is 65535, that is 655.35; 700.00 would
// need 70000, so the conversion fails and the result is 0, with no error reported to the caller.
WORD CentesimosDeCy(CY valor)
{
    // As the system does it: through single precision, times 100, to a 16-bit unsigned
    // value; an amount that does not fit gives 0.
    float real = 0.0f;
    USHORT centesimos = 0;
    if (FAILED(VarR4FromCy(valor, &real)) || FAILED(VarUI2FromR4(real * 100.0f, &centesimos)))
        return 0;
    return centesimos;
}

// Narrows a 32-bit day of the party record to the server's 16-bit day through `CQKDma`, not by a
// cast, because the compact number is a format of its own. No range is checked here; what a day
// outside the format gives is decided by that class.
WORD CompactaDeDia(LONG dia)
{
    CQKDma data;
    data.DefineValor(dia);
    return data.Compacta();
}

using campos::PoeTexto;
using campos::TextoDoCampo;

// A text into a field with room for its terminator: cut to the field less one.
template <std::size_t N>
void PoeTextoTerminado(char (&campo)[N], std::string_view texto)
{
    // `PoeTexto` gets only the first N - 1 bytes and zeroes what the text leaves of them; the last
    // byte is then set apart. A field of 11 bytes therefore keeps 10 characters of a longer text
    // and still ends in a terminator.
    PoeTexto(campo, N - 1, texto);
    campo[N - 1] = '\0';
}

// The fields of the party record back into a server record.
template <class Servidor, std::size_t N>
void Devolve(Servidor& destino, const RegistroZEZU& r, const campos::Campo (&tabela)[N])
{
    auto* servidor = reinterpret_cast<BYTE*>(&destino);
    const auto* registro = reinterpret_cast<const BYTE*>(&r);
    // Works by byte offsets on both records, which the `static_assert`s beside the tables keep
    // within bounds. Only the fields in the table are touched, so the destination must be zeroed
    // first, and a value the caller sets by hand survives unless a table run later covers its
    // bytes.
    for (const campos::Campo& campo : tabela) {
        if (campo.sentido == campos::Sentido::SoLeitura)
            continue;
        BYTE* para = servidor + campo.servidor;
        const BYTE* de = registro + campo.registro;
        switch (campo.trato) {
        case campos::Trato::Copia:
            std::memcpy(para, de, campo.larguraServidor);
            break;
        case campos::Trato::Texto: {
            const auto* texto = reinterpret_cast<const char*>(de);
            // The length is bounded by the narrower of the two fields. The text at 1100 is 32
            // bytes wide in the party record and 30 on the server: at most 30 characters are
            // scanned and copied. The result has no terminator when it fills the server's field.
            PoeTexto(reinterpret_cast<char*>(para), campo.larguraServidor,
                     std::string_view(texto, ::strnlen(texto, std::min(campo.larguraServidor, campo.larguraRegistro))));
            break;
        }
        case campos::Trato::Dia: {
            LONG dia;
            // Copied through a local variable because the offsets follow no alignment: the day at
            // 2146 of the party record is not on a multiple of 4, so reading it through a `LONG`
            // pointer would be a misaligned access.
            std::memcpy(&dia, de, sizeof dia);
            const WORD compacta = CompactaDeDia(dia);
            std::memcpy(para, &compacta, sizeof compacta);
            break;
        }
        case campos::Trato::Centesimos: {
            // The same holds for currency: the amount at 3332 is not on a multiple of 8. The value
            // is moved into a local `CY`, converted, and its two bytes are copied out the same
            // way.
            CY valor;
            std::memcpy(&valor, de, sizeof valor);
            const WORD centesimos = CentesimosDeCy(valor);
            std::memcpy(para, &centesimos, sizeof centesimos);
            break;
        }
        }
    }
}

// Only `c` is folded to upper case, so `letra` must be given in upper case or nothing ever
// matches. The cast to `unsigned char` is needed because `toupper` is undefined for the negative
// values an accented character may have.
bool Letra(char c, char letra) { return std::toupper(static_cast<unsigned char>(c)) == letra; }

BYTE Bit(bool ligado, BYTE bit) { return ligado ? bit : 0; }

// The marital status letter of its text: the first letter, but 'X' for "Separado" and 'Z'
// for "Convivente" (whose first letters belong to "Solteiro" and "Casado").
char LetraEstadoCivil(const std::string& texto)
{
    // The comparison is exact, case included: "Separado" gives 'X', while "separado" falls through
    // to its first letter, 's'.
    if (texto == "Separado")
        return 'X';
    if (texto == "Convivente")
        return 'Z';
    // "Casado" gives 'C', the letter that makes `GravaPessoa` write the spouse's record. An empty
    // text gives '\0', which is sent to the server as a blank status and writes no spouse.
    return texto.empty() ? '\0' : texto.front();
}

// The entry's two texts as the main record's counted texts: wide strings the server copies,
// freed after the call.
struct TextosGravados {
    TextosParceiroZEZU textos;
    TextosGravados(const std::string& texto1, const std::string& texto2)
    {
        // An empty text goes as a null pointer instead of an allocated empty string. The
        // destructor needs no test for it, since `SysFreeString` does nothing on null.
        textos.Texto1 = texto1.empty() ? nullptr : qk::Latin1ToBstr(texto1);
        textos.Texto2 = texto2.empty() ? nullptr : qk::Latin1ToBstr(texto2);
    }
    ~TextosGravados()
    {
        SysFreeString(textos.Texto1);
        SysFreeString(textos.Texto2);
    }
    // Copying is barred because two objects would hold the same strings and each would free them.
    TextosGravados(const TextosGravados&) = delete;
    TextosGravados& operator=(const TextosGravados&) = delete;
};

// The account letters of the kinds (client, supplier, representative, carrier) and of the
// two groups, at their offsets of the account block.
constexpr std::size_t kLetrasConta = 164;
constexpr std::size_t kQuantidadeLetrasConta = 11;
constexpr std::size_t kTamanhoBlocoConta = 204;

// Returns a byte offset into the account, not a letter. The offsets do not follow the order of the
// cases: 'T' is 168 and 'R' is 169. As the account's letters start at 164, 0 is free to mean that
// the kind has none, and the caller then sets nothing.
std::size_t LetraContaDoTipo(char tipo)
{
    switch (std::toupper(static_cast<unsigned char>(tipo))) {
    case 'C':
        return 166;
    case 'F':
        return 167;
    case 'R':
        return 169;
    case 'T':
        return 168;
    default:
        return 0;
    }
}

}   // namespace

// ---- Copies ----------------------------------------------------------------------------------

CQKCFRT::CQKCFRT(const CQKCFRT& outro) { *this = outro; }

// The copy constructor runs through here as well, so a member added to the class has to be added
// here to reach either kind of copy. Servers, settings and the three caches are taken over; the
// state of lists, batches and blocks in progress is reset.
CQKCFRT& CQKCFRT::operator=(const CQKCFRT& outro)
{
    // Without this test an assignment to itself would clear the party cache before reading from
    // it, and would drop the object's own lists.
    if (this == &outro)
        return *this;
    m_pPlano = outro.m_pPlano;
    m_pCadastro = outro.m_pCadastro;
    m_cPontuacao = outro.m_cPontuacao;
    m_Configuracao = outro.m_Configuracao;
    std::memcpy(m_sEmpresa, outro.m_sEmpresa, sizeof m_sEmpresa);
    m_cLetraLista = outro.m_cLetraLista;
    m_cSegundaLetraLista = outro.m_cSegundaLetraLista;
    m_hFilial = outro.m_hFilial;
    m_lUsuario = outro.m_lUsuario;
    m_cUsaPlano = outro.m_cUsaPlano;
    m_cOpcaoGravacao = outro.m_cOpcaoGravacao;
    m_cFlagPlano = outro.m_cFlagPlano;
    m_CacheParceiros.clear();
    m_CacheParceiros.reserve(outro.m_CacheParceiros.size());
    m_CacheParceiros.insert(outro.m_CacheParceiros.begin(), outro.m_CacheParceiros.end());
    m_CacheContatos = outro.m_CacheContatos;
    m_CacheInfoExtras = outro.m_CacheInfoExtras;
    m_lLimiteCache = outro.m_lLimiteCache;
    m_cCacheParceiros = outro.m_cCacheParceiros;
    m_cCacheContatos = outro.m_cCacheContatos;
    m_cCacheInfoExtras = outro.m_cCacheInfoExtras;

    // The lists and the block buffer are the original's alone: the copy starts without any.
    m_lItensEntregues = m_lItensLista = m_lProximoItem = 0;
    m_ItensLetra.clear();
    m_pIdsLote = nullptr;
    m_lPosicaoLote = m_lRestantesLote = m_lItensBloco = m_lProximoItemBloco = 0;
    m_IdsBloco.fill(0);
    m_pItensLote.reset();
    m_IdsPagina.clear();
    m_lProximoId = m_lTotalIds = m_lIdsPagina = m_lIdsEntregues = 0;
    m_cListaEmCurso = 0;
    // The range 0 to 0 would seem to hold record 0, but with no buffer `LeBloco` refuses before it
    // looks at the range. `IniciaBlocos` sets a truly empty range along with the buffer.
    m_lPrimeiroBloco = m_lUltimoBloco = 0;
    m_pBlocos.reset();
    return *this;
}

// ---- Caches and switches ---------------------------------------------------------------------

void CQKCFRT::ConfiguraCache(char ligado, DWORD limite)
{
    m_cCacheParceiros = ligado;
    m_lLimiteCache = limite;
    // The cache is emptied, not trimmed: with 500 parties held, a new limit of 200 drops all of
    // them, while a limit of 500 keeps them. The contact and extra information caches have no such
    // limit and are emptied here only by their own switches.
    if (!ligado || limite < m_CacheParceiros.size())
        LimpaCache();
}

void CQKCFRT::ConfiguraCacheContatos(char ligado)
{
    m_cCacheContatos = ligado;
    if (!ligado)
        LimpaCacheContatos();
}

void CQKCFRT::ConfiguraCacheInfoExtras(char ligado)
{
    m_cCacheInfoExtras = ligado;
    if (!ligado)
        LimpaCacheInfoExtras();
}

void CQKCFRT::LimpaCacheContatos() { m_CacheContatos.clear(); }

void CQKCFRT::LimpaCacheInfoExtras() { m_CacheInfoExtras.clear(); }

void CQKCFRT::RemoveDoCache(DWORD codigo) { m_CacheParceiros.erase(codigo); }

void CQKCFRT::UsaPlano(char usa) { m_cUsaPlano = usa; }

// Decides whether `Grava` sends `Campo2600` back in the complement. Without the option the field
// goes to the server as 0, although the reader fills it in the party record.
void CQKCFRT::OpcaoGravacao(char opcao) { m_cOpcaoGravacao = opcao; }

// ---- Writing ---------------------------------------------------------------------------------

// Chart mode: the account that stands for the party, created when the party is new; `conta`
// is the account read for a party that has a code.
HRESULT CQKCFRT::GravaContaDoParceiro(RegistroZEZU& r, RegContaPlano conta, bool novo)
{
    const std::string classificacao = TextoDoCampo(r.Classificacao);
    // The type of the parent decides how the new account is made. For the classification
    // "1.1.02.0007" the parent looked up is "1.1.02". A classification with no '.' has no parent
    // to look up, and `tipoPai` stays 0.
    if (novo) {
        // The parent is the classification up to its last '.'.
        char tipoPai = 0;
        const std::size_t ponto = classificacao.rfind('.');
        if (ponto != std::string::npos) {
            const qk::Bstr bstrPai(std::string_view(classificacao).substr(0, ponto));
            DWORD idPai = 0;
            HRESULT hr = Repete([&] { return m_pPlano->BuscaConta(bstrPai, &idPai); });
            if (FAILED(hr))
                return hr;
            RegContaPlano pai{};
            // A parent the chart does not know is no error: only failures return. `tipoPai` then
            // stays 0 and the account is made as one without a parent of type 'G' or 'A'.
            if (hr == S_OK && idPai != 0) {
                hr = Repete([&] { return m_pPlano->LeConta(idPai, &pai); });
                if (FAILED(hr))
                    return hr;
                if (hr == S_OK)
                    tipoPai = pai.Tipo;
            }
        }
        conta = RegContaPlano{};
        // Under a parent of type 'G' or 'A' the account is an 'S' and is created outright. In the
        // other cases it is an 'A', and an account that already has this classification is taken
        // if there is one.
        const bool subconta = tipoPai == 'G' || tipoPai == 'A';
        conta.Tipo = subconta ? 'S' : 'A';
        // Only a new account starts with its indicators at 'N'. One read from the chart keeps the
        // letters it has: the lines further down set letters to 'S' and never put one back to 'N'.
        std::memset(conta.Indicadores, 'N', sizeof conta.Indicadores);
        const qk::Bstr bstrClassificacao(std::string_view{classificacao});
        DWORD novoId = 0;
        const HRESULT hr = Repete([&] {
            return subconta ? m_pPlano->CriaConta(bstrClassificacao, &novoId)
                            : m_pPlano->BuscaOuCriaConta(bstrClassificacao, &novoId);
        });
        if (FAILED(hr))
            return hr;
        conta.Id = novoId;
    }
    conta.IdParceiro = r.IdRegistro;
    // These four are fixed fields filled without a reserved terminator: a text as long as the
    // field or longer takes all its bytes. `TextoDoCampo` stops at the end of the source field, so
    // a source that lacks its terminator is not overrun.
    PoeTexto(conta.Classificacao, sizeof conta.Classificacao, classificacao);
    PoeTexto(conta.Descricao, sizeof conta.Descricao, TextoDoCampo(r.Nome));
    PoeTexto(conta.Documento, sizeof conta.Documento, TextoDoCampo(r.Documento));
    PoeTexto(conta.ChaveCurta, sizeof conta.ChaveCurta, TextoDoCampo(r.ChaveCurta));
    conta.Campo111 = static_cast<char>(r.Campo1335[1]);
    auto* letras = reinterpret_cast<char*>(&conta);
    // Two letters are set for a party: one for its kind and one for its group. A client 'C' marks
    // 166 and 170; a supplier 'F' marks 167 and 171. The group has only two cases, so everything
    // that is not a client falls under 171.
    if (const std::size_t letra = LetraContaDoTipo(r.Tipo))
        letras[letra] = 'S';
    letras[Letra(r.Tipo, 'C') ? 170 : 171] = 'S';
    // The letters occupy 164 to 174, so their end at 175 lies within the 204 bytes sent. A letter
    // beyond that size would be set in the local record and never reach the server.
    static_assert(kLetrasConta + kQuantidadeLetrasConta <= kTamanhoBlocoConta);

    BYTE bloco[kTamanhoBlocoConta];
    std::memcpy(bloco, &conta, sizeof bloco);
    const HRESULT hr = Repete([&] { return m_pPlano->GravaConta(bloco); });
    if (FAILED(hr))
        return hr;
    // The party takes the account's id as its code only once the account is written, so a failure
    // up to here leaves the record marked as new.
    if (novo)
        r.Codigo = conta.Id;
    // `Grava` goes on only when this method gives S_OK. Returning it here keeps another success
    // code of the chart server from stopping the writing halfway.
    return S_OK;
}

// The natural or legal person's records of the party (and the spouse's for a married one).
HRESULT CQKCFRT::GravaPessoa(const RegistroZEZU& r, bool pessoaFisica)
{
    HRESULT hr = S_OK;
    if (pessoaFisica) {
        RegZEZUPessoaFisica fisica{};
        Devolve(fisica, r, campos::kPessoaFisica);
        // Set by hand because the value changes form: the party record holds the word, the server
        // one letter. The letter also decides whether the spouse's record is written below.
        fisica.EstadoCivil = LetraEstadoCivil(TextoDoCampo(r.EstadoCivil));
        hr = Repete([&] { return m_pCadastro->GravaPessoaFisica(0, &fisica); });
        if (FAILED(hr))
            return hr;
        // Only 'C' writes the related person. "Convivente" has become 'Z' and "Separado" 'X' by
        // now, so neither comes through here, and the related person's fields of the party record
        // are then not sent.
        if (Letra(fisica.EstadoCivil, 'C')) {
            // The document's digits packed two a byte over the 16 bytes from +152, before the
            // fields that share those bytes are put back.
            RegZEZUPessoaRelacionada relacionada{};
            char digitos[sizeof r.DocumentoRelacionado] = {};
            QKDigitsOnly(TextoDoCampo(r.DocumentoRelacionado).c_str(), digitos);
            QKPackDigits(digitos, reinterpret_cast<BYTE*>(&relacionada) + offsetof(RegZEZUPessoaRelacionada, Documento),
                         ZEZU_DOCUMENTO_EMPACOTADO);
            // The table puts back the bytes from 158 on: two at 158, the days at 160 and 162, and
            // the text at 164. Of the 16 packed bytes only 152 to 157 remain, which is room for
            // twelve digits and enough for the 11 of a CPF. Packing after this call would
            // overwrite those fields.
            Devolve(relacionada, r, campos::kPessoaRelacionada);
            hr = Repete([&] { return m_pCadastro->GravaPessoaRelacionada(0, &relacionada); });
            if (FAILED(hr))
                return hr;
        }
    } else {
        RegZEZUPessoaJuridica juridica{};
        Devolve(juridica, r, campos::kPessoaJuridica);
        hr = Repete([&] { return m_pCadastro->GravaPessoaJuridica(0, &juridica); });
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Checks come first, then the writes in a fixed order: the account in chart mode, the taxes, the
// main record, record 23, the person, record 29, the extra information and the complement. A
// failure returns at once and the later records are not sent. The caller's record is changed in
// place, as the code and record id are set in it.
HRESULT CQKCFRT::Grava(CQKCFRTDados& dados)
{
    RegistroZEZU& r = dados.m_Registro.Registro;
    const bool semClassificacao = r.Classificacao[0] == '\0';
    const bool semChave = r.ChaveCurta[0] == '\0';
    if ((m_Configuracao.ModoCadastro == 'N' && semClassificacao) || (m_cFlagPlano && semChave))
        return ERRO_CHAVE_PLANO;
    // Chart mode needs the chart server whatever the switch says.
    const bool modoCadastro = ModoCadastro();
    // The registry server is needed in both modes. The chart server is needed when the switch asks
    // for it and also whenever the mode is not registry mode, since the account is read and
    // written there.
    if (((m_cUsaPlano || !modoCadastro) && !m_pPlano) || !m_pCadastro)
        return ERRO_NAO_ABERTO;
    if (r.Codigo == 0 && semChave && semClassificacao)
        return SEM_CODIGO;
    if (r.Complemento[0] == '\0')
        return SEM_COMPLEMENTO;

    // Settled here and passed on as a value, because `GravaContaDoParceiro` fills `r.Codigo` for a
    // new party; testing the code again after that call would take the party for an old one.
    const bool novo = r.Codigo == 0;
    RegContaPlano conta{};
    if (!novo) {
        // Dropped before the first write, not after the last. Even if a later step fails, the next
        // read cannot be answered with a copy from before this writing.
        RemoveDoCache(r.Codigo);
        if (modoCadastro) {
            // In registry mode the code and the record id are the same number. In chart mode the
            // code is the account's, so the account is read first: `GravaContaDoParceiro` changes
            // some of its fields and sends the others back as read.
            r.IdRegistro = r.Codigo;
        } else {
            const HRESULT hr = Repete([&] { return m_pPlano->LeConta(r.Codigo, &conta); });
            if (FAILED(hr))
                return hr;
            if (hr != S_OK)
                return CONTA_NAO_ENCONTRADA;
        }
    } else {
        // A party without a code but with a record id is already in the registry, and writing it
        // as new is refused. A new one needs a name and a classification whatever the mode; the
        // short key may be missing unless `m_cFlagPlano` demands it.
        if (r.IdRegistro != 0)
            return JA_CADASTRADO;
        if (r.Nome[0] == '\0' || semClassificacao)
            return SEM_CODIGO;
    }

    // The flag bytes of the main record from the letters.
    const BYTE bitTipo = BitDoTipo(r.Tipo);
    // The letters of kind and person are checked before anything is sent, so a wrong one leaves
    // both servers unchanged.
    if (bitTipo == 0)
        return TIPO_INVALIDO;
    if (!Letra(r.Pessoa, 'F') && !Letra(r.Pessoa, 'J'))
        return PESSOA_INVALIDA;
    const bool pessoaFisica = Letra(r.Pessoa, 'F');
    // Bit 0x80 marks a natural person and 0x40 a situation other than 'A'. An active legal person
    // therefore has only the bit of its kind. `LeLote` tests the same 0x80 to choose which person
    // record to convert, so the two must stay in step.
    const BYTE flags1274 = bitTipo | Bit(!Letra(r.Situacao, 'A'), 0x40) | Bit(pessoaFisica, 0x80);
    const BYTE flags1275 = Bit(Letra(r.Letra1323, 'S'), 0x01) | Bit(Letra(r.Letra1325, 'S'), 0x02) |
                           Bit(Letra(r.Letra1326, 'S'), 0x04) | Bit(Letra(r.Letra1327, 'S'), 0x08);
    // The sources differ: the first bit answers to 'A', the second to 'S', and the marks count
    // only when they are exactly 1. A mark holding 2 leaves its bit clear.
    const BYTE flags1282 = Bit(Letra(r.Letra1330, 'A'), 0x01) | Bit(Letra(r.Letra1331, 'S'), 0x02) |
                           Bit(r.Marca1332 == 1, 0x04) | Bit(r.Marca1333 == 1, 0x08) | Bit(r.Marca1334 == 1, 0x10) |
                           Bit(r.Marca1347 == 1, 0x20) | Bit(r.Marca1349 == 1, 0x40) | Bit(r.Marca1351 == 1, 0x80);

    if (!modoCadastro) {
        // Before any write to the registry, so that a refusal from the chart stops the party
        // there.
        const HRESULT hr = GravaContaDoParceiro(r, conta, novo);
        if (hr != S_OK)
            return hr;
    }

    HRESULT hr = S_OK;
    // The taxes are sent only when one of these three fields is an upper-case 'S'. Otherwise the
    // amounts and the text in the party record are left out without an error, and the server is
    // not called for them.
    if (r.Campo3524 == 'S' || r.Campo1328[0] == 'S' || r.Campo3525 == 'S') {
        const std::string texto = TextoDoCampo(r.TextoTaxas);
        char textoTaxas[sizeof r.TextoTaxas] = {};
        // The server receives a plain character pointer, so the text needs a terminator; the copy
        // guarantees one even when the field is full, at the cost of its last character.
        PoeTextoTerminado(textoTaxas, texto);
        hr = Repete([&] {
            return m_pCadastro->GravaTaxas(r.IdRegistro, CentesimosDeCy(r.Taxas[0]), CentesimosDeCy(r.Taxas[1]),
                                           CentesimosDeCy(r.Taxas[2]), CentesimosDeCy(r.Taxas[3]),
                                           CentesimosDeCy(r.Taxas[4]), textoTaxas);
        });
        if (FAILED(hr))
            return hr;
    }

    RegZEZUPrincipal principal{};
    Devolve(principal, r, campos::kPrincipal);
    Devolve(principal, r, campos::kPrincipalCadastro);
    Devolve(principal, r, campos::kFechamento);
    Devolve(principal, r, campos::kCentesimos);
    // No table covers the offsets 1274, 1275 and 1282, so the tables above cannot overwrite these
    // bytes and without these lines they would go out as 0.
    principal.Flags1274 = flags1274;
    principal.Flags1275 = flags1275;
    principal.Flags1282 = flags1282;
    // Held in a named object because the record of pointers must stay valid through every attempt
    // that `Repete` makes; the strings are freed when `Grava` returns.
    const TextosGravados textos(dados.m_Texto1, dados.m_Texto2);
    // The length is a 16-bit field, so it is capped instead of converted as it is: 70000
    // characters give 65535, where a plain cast would give 4464.
    principal.TamanhoTexto1 = static_cast<WORD>(std::min<std::size_t>(dados.m_Texto1.size(), 0xFFFF));
    principal.TamanhoTexto2 = static_cast<WORD>(std::min<std::size_t>(dados.m_Texto2.size(), 0xFFFF));
    hr = Repete([&] { return m_pCadastro->GravaPrincipal(r.IdRegistro, &principal, &textos.textos); });
    if (FAILED(hr))
        return hr;

    RegZEZU23 registro23{};
    // The table leaves out bytes 26 to 30, which belong to the text and the letter chosen below.
    // Only one of the two is filled, and the other stays zero from the initialisation.
    Devolve(registro23, r, campos::kRegistro23);
    // A letter at 3362 takes the place of the text at 3356.
    if (r.Campo3362 != 0)
        registro23.Letra30 = static_cast<BYTE>(r.Campo3362);
    else
        std::memcpy(registro23.Texto26, r.Campo3356, sizeof registro23.Texto26);
    hr = Repete([&] { return m_pCadastro->GravaRegistro23(0, &registro23); });
    if (FAILED(hr))
        return hr;

    // Uses the same `pessoaFisica` that set bit 0x80 of the main record, so the person record
    // written is of the kind the main record announces.
    hr = GravaPessoa(r, pessoaFisica);
    if (FAILED(hr))
        return hr;

    RegZEZU29 registro29{};
    Devolve(registro29, r, campos::kRegistro29);
    hr = Repete([&] { return m_pCadastro->GravaRegistro29(0, &registro29); });
    if (FAILED(hr))
        return hr;

    RegZEZUInfoExtras extras{};
    std::memcpy(extras.Texto, r.InfoExtras, sizeof extras.Texto);
    hr = Repete([&] { return m_pCadastro->GravaInfoExtras(0, &extras); });
    if (FAILED(hr))
        return hr;

    RegZEZUComplemento complemento{};
    Devolve(complemento, r, campos::kComplemento);
    char digitosCep[sizeof r.Cep] = {};
    QKDigitsOnly(TextoDoCampo(r.Cep).c_str(), digitosCep);
    // For "01234-567" the digits are "01234567" and the number stored is 1234567: the leading zero
    // is lost, so whoever shows it has to pad to eight digits. Base 10 is given outright because
    // with base 0 a leading zero would mean octal. An empty text gives 0.
    complemento.Cep = static_cast<DWORD>(std::strtoul(digitosCep, nullptr, 10));
    complemento.Flags402 = Bit(Letra(r.Pontuacao, 'S'), ZEZU_COMPLEMENTO_PONTUADO) |
                           Bit(Letra(r.Letra3068, 'S'), ZEZU_COMPLEMENTO_BIT2);
    // `Campo4` goes out only when `Letra3068` is not 'S'. With the bit set it stays 0, whatever
    // the party record holds in `Campo2584`.
    if (!(complemento.Flags402 & ZEZU_COMPLEMENTO_BIT2))
        complemento.Campo4 = r.Campo2584;
    // The reader always takes the field at 0; it goes back only under the writing option.
    if (m_cOpcaoGravacao)
        complemento.Campo0 = r.Campo2600;
    DWORD id = 0;
    hr = Repete([&] { return m_pCadastro->GravaComplemento(0, &complemento, &id); });
    if (FAILED(hr))
        return hr;
    // In registry mode the id given by this last write becomes the party's code, which is why a
    // new party has its code only after every step has succeeded. In chart mode the code is the
    // account's and must not be replaced.
    if (modoCadastro)
        r.Codigo = id;
    return S_OK;
}


// Works on a copy of the caller's record. For a party with a code the server is read first and the
// caller's record is laid over the result, so the fields written are the caller's and only the two
// texts outside the record come from the server. A failed read returns with the caller's record
// untouched.
HRESULT CQKCFRT::GravaRegistro(RegistroZEZUCompleto* registro)
{
    if (!registro)
        return E_POINTER;
    CQKCFRTDados dados(*registro);
    if (registro->Registro.Codigo != 0) {
        // Read first so that the entry's two texts are the server's; the caller's record then
        // replaces the record read.
        dados.m_Registro.Registro.LerNovamente = 1;
        const HRESULT hr = LeRegistro(dados, 0xFFFFFFFFu);
        if (FAILED(hr))
            return hr;
        dados.m_Registro = *registro;
    }
    const HRESULT hr = Grava(dados);
    *registro = dados.m_Registro;
    // The record has been copied back whatever the result, so the caller also sees a code set
    // before a later step failed. In chart mode this is how the id of an account already created
    // becomes known.
    return hr;
}

namespace {

// The digits of a packed field of the import block: two a byte, nibble 10 ending the text.
template <std::size_t N>
std::string Desempacota(const BYTE (&bytes)[N])
{
    // Two characters for each byte and one more for the terminator. The array starts zeroed, so
    // the text ends properly even if every half byte holds a digit.
    char texto[2 * N + 1] = {};
    QKUnpackDigits(texto, bytes, static_cast<USHORT>(N));
    return TextoDoCampo(texto, sizeof texto);
}

// The document of the import block: its base digits and two check digits, either the block's
// (a number written as two digits) or computed, the first appended before the second is.
std::string DocumentoImportado(const BlocoImportacaoZEZU& bloco)
{
    std::string documento = Desempacota(bloco.Documento);
    // A number of 7 is written "07", so the pair keeps its width. Zero means that the block
    // carries no check digits and they have to be computed. The remainder by 100 keeps the number
    // within the two places of the buffer.
    if (bloco.DigitosVerificadores != 0) {
        char digitos[3];
        std::snprintf(digitos, sizeof digitos, "%02d", bloco.DigitosVerificadores % 100);
        return documento + digitos;
    }
    // The kind is taken from the 12 base digits before the loop, because the text grows inside it
    // and would no longer measure 12 on the second pass. For the base 111444777 the first digit is
    // 3; the second is computed over 1114447773 and gives 5.
    const bool cnpj = documento.size() == 12;
    for (int qual = 1; qual <= 2; ++qual)
        documento += static_cast<char>('0' + (cnpj ? QKCheckDigitCNPJ(qual, documento.c_str())
                                                   : QKCheckDigitCPF(qual, documento.c_str())));
    return documento;
}

}   // namespace

// Turns the block into a party record without a code and lets `Grava` create it, so all its checks
// apply here too. Both servers are required in either mode, since the classification comes from
// the chart's configuration and the short key is tested against the chart.
HRESULT CQKCFRT::ImportaParceiro(BlocoImportacaoZEZU bloco)
{
    if (!m_pPlano || !m_pCadastro)
        return ERRO_NAO_ABERTO;
    ConfiguracaoPlanoQK configuracao{};
    HRESULT hr = Repete([&] { return m_pPlano->LeConfiguracao(&configuracao); });
    if (FAILED(hr))
        return hr;

    CQKCFRTDados dados;
    RegistroZEZU& r = dados.m_Registro.Registro;
    PoeTextoTerminado(r.Nome, TextoDoCampo(bloco.Nome));

    // The short key, made unique: "9" in front while the chart knows it. The key field holds
    // 10 characters, so at most ten "9"s can go in front before every key is one already
    // tried; then there is no key left.
    constexpr std::size_t kLarguraChave = sizeof r.ChaveCurta - 1;
    std::string chave = TextoDoCampo(bloco.ChaveCurta);
    if (!chave.empty()) {
        bool livre = false;
        // Eleven tries at most: the key itself and ten with a "9" put in front. "ABC" becomes
        // "9ABC", then "99ABC". A key already at 10 characters loses its last one each time:
        // "ABCDEFGHIJ" becomes "9ABCDEFGHI". An empty key skips the search and stays empty.
        for (std::size_t tentativa = 0; tentativa <= kLarguraChave && !livre; ++tentativa) {
            if (tentativa > 0)
                chave = ("9" + chave).substr(0, kLarguraChave);
            const qk::Bstr bstrChave(std::string_view{chave});
            DWORD id = 0;
            RegContaPlano conta{};
            hr = Repete([&] { return m_pPlano->LeContaPorChave(bstrChave, &id, &conta); });
            if (FAILED(hr))
                return hr;
            // Only S_OK means that the key is taken. Failures have returned above, so any other
            // success code counts as a key the chart does not have.
            livre = hr != S_OK;
        }
        if (!livre)
            return kChaveEsgotada;
    }
    PoeTextoTerminado(r.ChaveCurta, chave);

    r.Pessoa = bloco.Pessoa;
    r.Tipo = bloco.Tipo;
    r.Situacao = 'A';
    // The party is new, and `Grava` refuses a new one without a classification. It therefore comes
    // from the configuration, which has one value for clients and another for all other kinds.
    PoeTextoTerminado(r.Classificacao, Letra(r.Tipo, 'C') ? TextoDoCampo(configuracao.ClassificacaoClientes)
                                           : TextoDoCampo(configuracao.ClassificacaoOutros));
    PoeTextoTerminado(r.Documento, PontuaDocumento(DocumentoImportado(bloco)));
    const std::string texto76 = Desempacota(bloco.Empacotado76);
    const std::string texto86 = Desempacota(bloco.Empacotado86);
    PoeTexto(reinterpret_cast<char*>(r.TextoPessoaJuridica), sizeof r.TextoPessoaJuridica, texto76);
    PoeTexto(reinterpret_cast<char*>(r.Campo1396), sizeof r.Campo1396, texto86);
    r.Campo1582[1] = bloco.Campo206;
    // The bits have the same values that `Grava` uses for these letters in its own flag byte:
    // 0x01, 0x04 and 0x08. Bit 0x02, which stands there for `Letra1325`, is not taken from the
    // block.
    r.Letra1323 = (bloco.Flags203 & 0x01) ? 'S' : 'N';
    r.Letra1326 = (bloco.Flags203 & 0x04) ? 'S' : 'N';
    r.Letra1327 = (bloco.Flags203 & 0x08) ? 'S' : 'N';
    // The block's address line: the complement text that a party needs to be written.
    PoeTexto(reinterpret_cast<char*>(r.Complemento), sizeof r.Complemento,
             TextoDoCampo(reinterpret_cast<const char*>(bloco.Campo96), sizeof r.Complemento));
    return Grava(dados);
}

// ---- Lists -----------------------------------------------------------------------------------

HRESULT CQKCFRT::ListaPorLetra(char letra, SaidaListaLetraZEZU* saida)
{
    if (!saida)
        return E_POINTER;
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    *saida = SaidaListaLetraZEZU{};
    HRESULT hr = S_OK;
    // The whole list is fetched on the first call and then handed out one item a call. While it
    // lasts, `letra` is not looked at: a call with another letter still gets the next item of the
    // list in progress.
    if (m_ItensLetra.empty()) {
        const qk::Bstr bstrLetra(std::string_view(&letra, 1));
        DWORD quantidade = 0;
        hr = Repete([&] { return m_pCadastro->QuantidadeListaLetra(bstrLetra, &quantidade); });
        if (FAILED(hr))
            return hr;
        if (quantidade == 0) {
            saida->Mais = 'N';
            return hr;
        }
        try {
            m_ItensLetra.assign(quantidade, ItemListaLetraZEZU{});
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        hr = Repete([&] { return m_pCadastro->LeListaLetra(bstrLetra, quantidade, m_ItensLetra.data()); });
        if (FAILED(hr)) {
            m_ItensLetra.clear();
            return hr;
        }
        m_lItensLista = quantidade;
        m_lItensEntregues = m_lProximoItem = 0;
    }
    if (m_lProximoItem >= m_lItensLista) {
        // After the last item: the list is done, the next call starts another.
        m_ItensLetra.clear();
        m_lItensLista = m_lItensEntregues = m_lProximoItem = 0;
        saida->Mais = 'N';
        return hr;
    }
    saida->Item = m_ItensLetra[m_lProximoItem++];
    // 'S' means that this call carries an item, not that another follows. A list of three items
    // takes four calls, answering S, S, S and N, and the last one brings no item. `ListaIds` works
    // differently: its last id comes together with 'N'.
    saida->Mais = 'S';
    ++m_lItensEntregues;
    return hr;
}

HRESULT CQKCFRT::ListaIds(char tipo, char segunda, DWORD pagina, SaidaListaIdsZEZU* saida)
{
    if (!saida)
        return E_POINTER;
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    *saida = SaidaListaIdsZEZU{};
    HRESULT hr = S_OK;
    // The letters are compared as given, although the server receives the first in upper case: 'c'
    // after 'C' starts the list again. A change of letters in the middle drops the ids not yet
    // delivered.
    if (!m_cListaEmCurso || tipo != m_cLetraLista || segunda != m_cSegundaLetraLista) {
        const char maiuscula = static_cast<char>(std::toupper(static_cast<unsigned char>(tipo)));
        const qk::Bstr bstrTipo(std::string_view(&maiuscula, 1));
        const qk::Bstr bstrSegunda(std::string_view(&segunda, 1));
        DWORD total = 0;
        hr = Repete([&] { return m_pCadastro->QuantidadeIds(bstrTipo, bstrSegunda, &total); });
        if (FAILED(hr))
            return hr;
        m_lTotalIds = total;
        m_cLetraLista = tipo;
        m_cSegundaLetraLista = segunda;
        m_cListaEmCurso = 1;
        m_IdsPagina.clear();
        m_lProximoId = m_lIdsPagina = m_lIdsEntregues = 0;
    }
    if (m_lIdsEntregues >= m_lTotalIds) {
        saida->Mais = 'N';
        m_cListaEmCurso = 0;
        return hr;
    }
    // A page of no ids would never end the list: a page holds one id at least.
    const DWORD tamanhoPagina = std::max<DWORD>(pagina, 1);
    // An empty page vector is the sign that the next page must be read. The page size is the one
    // passed in the call that reads it; a different `pagina` in the calls between has no effect
    // until the next page.
    if (m_IdsPagina.empty()) {
        try {
            m_IdsPagina.assign(tamanhoPagina, 0);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // The call names no position, so the pages have to be taken one after the other and a page
        // cannot be asked for again.
        hr = Repete([&] { return m_pCadastro->LeIds(tamanhoPagina, m_IdsPagina.data()); });
        if (FAILED(hr)) {
            m_IdsPagina.clear();
            m_cListaEmCurso = 0;
            return hr;
        }
        m_lIdsPagina = 0;
    }
    const DWORD id = m_IdsPagina[m_lIdsPagina++];
    ++m_lIdsEntregues;
    // The list ends at the count or at an id of 0, whichever comes first, since the last page may
    // be only partly filled. With a total of 5 and pages of 2, pages are read on calls 1, 3 and 5,
    // and the fifth call answers 'N' together with the last id.
    const bool fim = m_lIdsEntregues >= m_lTotalIds || id == 0;
    saida->Id = id;
    saida->Mais = fim ? 'N' : 'S';
    if (fim || m_lIdsPagina >= m_IdsPagina.size())
        m_IdsPagina.clear();
    if (fim)
        m_cListaEmCurso = 0;
    return hr;
}

HRESULT CQKCFRT::QuantidadeIds(char tipo, char segunda, DWORD* quantidade)
{
    if (!quantidade)
        return E_POINTER;
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    const char maiuscula = static_cast<char>(std::toupper(static_cast<unsigned char>(tipo)));
    const qk::Bstr bstrTipo(std::string_view(&maiuscula, 1));
    // The second letter goes as "X" or else as the decimal number of its byte: a byte of 2 is sent
    // as "2", and the character 'A' as "65". `ListaIds` sends the character itself when it does
    // its own count.
    const qk::Bstr bstrSegunda(segunda == 'X' ? std::string("X") : std::to_string(static_cast<unsigned char>(segunda)));
    const HRESULT hr = Repete([&] { return m_pCadastro->QuantidadeIds(bstrTipo, bstrSegunda, quantidade); });
    if (FAILED(hr))
        return hr;
    // The id list starts again from these letters and this count.
    m_lTotalIds = *quantidade;
    m_cLetraLista = tipo;
    m_cSegundaLetraLista = segunda;
    // Marks the list as started, so a `ListaIds` call with the same two letters skips its own
    // count and goes straight to the first page with the total found here.
    m_cListaEmCurso = 1;
    m_IdsPagina.clear();
    m_lProximoId = m_lIdsPagina = m_lIdsEntregues = 0;
    return hr;
}

// ---- Batch and block readers -----------------------------------------------------------------

namespace {

// Elements of the caller's id array of a batch: 6 bytes apart, each starting with a 32-bit id.
constexpr std::size_t kPassoIdsLote = 6;

}   // namespace

// Gives one record a call; the caller repeats the call with the same array until it is used up.
// The array is known by its address alone and is read again at each new block, so it must stay in
// place and unchanged. `quantidade` counts only on the first call, except that 0 gives a blank
// record at once and leaves a running batch alone.
HRESULT CQKCFRT::LeLote(DWORD quantidade, const BYTE* ids, RegistroZEZUCompleto* registro, DWORD flags)
{
    if (!registro)
        return E_POINTER;
    if (quantidade == 0) {
        *registro = RegistroZEZUCompleto{};
        return S_OK;
    }
    if (!ids)
        return E_POINTER;
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    const auto terminaLote = [&] {
        m_pIdsLote = nullptr;
        m_pItensLote.reset();
        m_lPosicaoLote = m_lRestantesLote = m_lItensBloco = m_lProximoItemBloco = 0;
    };
    if (ids != m_pIdsLote) {
        terminaLote();
        m_pIdsLote = ids;
        m_lRestantesLote = quantidade;
    }
    if (m_lProximoItemBloco >= m_lItensBloco) {
        // The last block may be short, and the ids left over stay 0. The server is still asked for
        // the full number of items, but only the first `n` are delivered.
        const DWORD n = std::min<DWORD>(m_lRestantesLote, ZEZU_ITENS_LOTE);
        m_IdsBloco.fill(0);
        // The ids lie 6 bytes apart, so the one at position 3 starts at byte 18. Odd positions do
        // not fall on a multiple of 4, hence the byte copy.
        for (DWORD i = 0; i < n; ++i)
            std::memcpy(&m_IdsBloco[i], ids + (m_lPosicaoLote + i) * kPassoIdsLote, sizeof(DWORD));
        m_lPosicaoLote += n;
        m_lRestantesLote -= n;
        if (!m_pItensLote)
            m_pItensLote = std::make_unique<ItemLoteZEZU[]>(ZEZU_ITENS_LOTE);
        std::fill_n(m_pItensLote.get(), ZEZU_ITENS_LOTE, ItemLoteZEZU{});
        const HRESULT hr = Repete([&] {
            return m_pCadastro->LeLote(ZEZU_ITENS_LOTE, m_IdsBloco.data(), m_pItensLote.get(), flags);
        });
        if (FAILED(hr)) {
            terminaLote();
            return hr;
        }
        // Counted texts do not stay with a batch's items.
        for (std::size_t i = 0; i < ZEZU_ITENS_LOTE; ++i) {
            RegZEZUPrincipal& principal = m_pItensLote[i].Principal;
            // Cleared before any conversion, so that no length or pointer of a text outlives the
            // call that brought it.
            principal.TamanhoTexto1 = principal.TamanhoTexto2 = 0;
            principal.PonteiroTexto1 = principal.PonteiroTexto2 = 0;
        }
        m_lItensBloco = n;
        m_lProximoItemBloco = 0;
    }

    // The position moves on before the conversion. If the taxes give a success code other than
    // S_OK, the call returns without filling the caller's record and this item is not offered
    // again; a failure ends the whole batch.
    const DWORD posicao = m_lProximoItemBloco++;
    const ItemLoteZEZU& item = m_pItensLote[posicao];
    CQKCFRTDados dados;
    RegistroZEZU& r = dados.m_Registro.Registro;
    r.IdRegistro = m_IdsBloco[posicao];
    ConvertePrincipal(r, item.Principal);
    HRESULT hr = LeTaxas(r, item.Principal);
    if (hr != S_OK) {
        if (FAILED(hr))
            terminaLote();
        return hr;
    }
    // The order of the conversions matters: the hundredths come after the taxes and the closing
    // fields after everything else. The optional parts are converted only when the main record,
    // the complement or the natural person says they exist.
    ConverteCentesimos(r, item.Principal);
    ConverteRegistro23(r, item.Registro23);
    if (item.Principal.TemRegistro29 != 0)
        ConverteRegistro29(r, item.Registro29);
    ConverteComplemento(r, item.Complemento);
    if (item.Complemento.TemInfoExtras != 0)
        ConverteInfoExtras(r, item.InfoExtras);
    if (item.Principal.Flags1274 & 0x80) {
        ConvertePessoaFisica(r, item.PessoaFisica);
        if (item.PessoaFisica.IdRelacionada != 0)
            ConvertePessoaRelacionada(r, item.PessoaRelacionada);
    } else {
        ConvertePessoaJuridica(r, item.PessoaJuridica);
    }
    ConverteFechamento(r, item.Principal);
    *registro = dados.m_Registro;

    // The array used up: the batch ends, and the same array given again starts a new one.
    if (m_lProximoItemBloco >= m_lItensBloco && m_lRestantesLote == 0)
        terminaLote();
    return S_OK;
}

HRESULT CQKCFRT::IniciaBlocos()
{
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    if (!m_pBlocos)
        m_pBlocos = std::make_unique<RegBlocoZEZU[]>(ZEZU_REGISTROS_BLOCO);
    // An existing buffer is used again, but wiped, so records of an earlier reading cannot show up
    // in the new one.
    std::fill_n(m_pBlocos.get(), ZEZU_REGISTROS_BLOCO, RegBlocoZEZU{});
    // No number is held yet: the range is empty.
    m_lPrimeiroBloco = 1;
    m_lUltimoBloco = 0;
    return Repete([&] { return m_pCadastro->IniciaBlocos(); });
}

HRESULT CQKCFRT::TerminaBlocos()
{
    // The buffer goes before the server is checked, so it is freed even when the client has lost
    // its server. From then on `LeBloco` answers E_UNEXPECTED until `IniciaBlocos` is called.
    m_pBlocos.reset();
    m_lPrimeiroBloco = 1;
    m_lUltimoBloco = 0;
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    return Repete([&] { return m_pCadastro->TerminaBlocos(); });
}

HRESULT CQKCFRT::LeBloco(DWORD n, RegBlocoZEZU* registro)
{
    if (!registro)
        return E_POINTER;
    // A reading that was not started has no buffer.
    if (!m_pBlocos)
        return E_UNEXPECTED;
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    // The buffer is a window over consecutive numbers. With 1 to 200 held, record 150 is answered
    // from memory and 201 makes a new read that starts at 201. Reading in rising order costs one
    // server call a window; going back below the first number reads again.
    if (n < m_lPrimeiroBloco || n > m_lUltimoBloco) {
        DWORD ultimo = 0;
        std::fill_n(m_pBlocos.get(), ZEZU_REGISTROS_BLOCO, RegBlocoZEZU{});
        const HRESULT hr = Repete([&] { return m_pCadastro->LeBlocos(n, m_pBlocos.get(), &ultimo); });
        if (hr != S_OK) {
            // The buffer was wiped before the call, so the old range no longer describes it.
            // Emptying the range makes the next call ask the server again instead of handing out
            // blank records.
            m_lPrimeiroBloco = 1;
            m_lUltimoBloco = 0;
            return hr;
        }
        // The buffer holds 200 records whatever last number the server names.
        m_lPrimeiroBloco = n;
        // For n = 201 and a last number of 350 the range is 201 to 350; for a last number of 1000
        // it stops at 400, the end of the buffer. Without the limit a later call would index past
        // the buffer.
        m_lUltimoBloco = std::min<DWORD>(ultimo, n + (ZEZU_REGISTROS_BLOCO - 1));
        if (m_lUltimoBloco < n) {
            *registro = RegBlocoZEZU{};
            return S_FALSE;
        }
    }
    *registro = m_pBlocos[n - m_lPrimeiroBloco];
    return S_OK;
}

// ---- Contacts and extra information -----------------------------------------------------------

namespace {

// A text of the server's contact (a fixed field, no terminator when full) into the client's
// field, one byte wider.
template <std::size_t N, std::size_t M>
void TextoDoServidor(char (&cliente)[M], const char (&servidor)[N])
{
    static_assert(M == N + 1, "the client's field keeps the server's text and a terminator");
    PoeTextoTerminado(cliente, TextoDoCampo(servidor));
}

template <std::size_t N, std::size_t M>
void TextoParaServidor(char (&servidor)[N], const char (&cliente)[M])
{
    static_assert(M == N + 1, "the client's field keeps the server's text and a terminator");
    // A text of N characters fills the server's field and leaves no terminator there. The reading
    // direction allows for this by measuring within the field and adding the terminator in its
    // wider one.
    PoeTexto(servidor, N, TextoDoCampo(cliente));
}

}   // namespace

namespace {

// The fields that the two forms of a contact share by name: the numbers as they are, each text
// by `copiaTexto` (into the field of the other form's width).
template <class De, class Para, class CopiaTexto>
void CopiaContato(const De& de, Para& para, CopiaTexto copiaTexto)
{
    // One list serves both directions, so a field added here is read and written alike. The
    // situation is not in it because it changes form, a letter on one side and a bit on the other;
    // the two `ConverteContato` methods set it themselves.
    para.Numero0 = de.Numero0;
    para.Numero4 = de.Numero4;
    para.Parceiro = de.Parceiro;
    para.Tipo = de.Tipo;
    para.Numero12 = de.Numero12;
    para.Numero14 = de.Numero14;
    copiaTexto(para.Nome, de.Nome);
    copiaTexto(para.Texto82, de.Texto82);
    copiaTexto(para.Texto132, de.Texto132);
    copiaTexto(para.Telefone1, de.Telefone1);
    copiaTexto(para.Telefone2, de.Telefone2);
    copiaTexto(para.Ddd1, de.Ddd1);
    copiaTexto(para.Ddd2, de.Ddd2);
    copiaTexto(para.Ramal, de.Ramal);
}

}   // namespace

void CQKCFRT::ConverteContato(const RegContatoZEZU& s, _REG_DF_ZEZU_CONTATOPS& c)
{
    c = _REG_DF_ZEZU_CONTATOPS{};
    CopiaContato(s, c, [](auto& cliente, const auto& servidor) { TextoDoServidor(cliente, servidor); });
    c.Situacao = (s.Flags & 0x01) ? 'I' : 'A';
}

void CQKCFRT::ConverteContato(const _REG_DF_ZEZU_CONTATOPS& c, RegContatoZEZU& s)
{
    s = RegContatoZEZU{};
    CopiaContato(c, s, [](auto& servidor, const auto& cliente) { TextoParaServidor(servidor, cliente); });
    // Only 'I' sets the bit, and any other letter is written as active. The other bits of `Flags`
    // are not kept in the client's contact, so they go out as 0.
    s.Flags = c.Situacao == 'I' ? 0x01 : 0x00;
}

namespace {

// A lookup by key with its cache: a cached record answers at once; otherwise the server's
// answer, kept while the cache is on when it is not a failure.
template <class Registro, class Leitura>
HRESULT LePorChave(std::unordered_map<DWORD, Registro>& cache, char ligado, DWORD chave, Registro* registro,
                   Leitura&& le)
{
    if (!registro)
        return E_POINTER;
    // The cache is consulted before the lambda checks for a server, so a record already held is
    // answered even by a client that is not open. With the switch off the cache is neither read
    // nor filled.
    if (ligado) {
        if (const auto achado = cache.find(chave); achado != cache.end()) {
            *registro = achado->second;
            return S_OK;
        }
    }
    const HRESULT hr = le();
    // Any success code is kept, and a later hit answers S_OK whatever the first answer was. The
    // record is stored as the server left it in the caller's variable, so this must run after the
    // read.
    if (SUCCEEDED(hr) && ligado)
        cache.insert_or_assign(chave, *registro);
    return hr;
}

}   // namespace

HRESULT CQKCFRT::LeContatoCadastro(DWORD chave, _REG_DF_ZEZU_CONTATOPS* contato)
{
    return LePorChave(m_CacheContatos, m_cCacheContatos, chave, contato, [&]() -> HRESULT {
        if (!m_pCadastro)
            return ERRO_NAO_ABERTO;
        return Repete([&] { return m_pCadastro->LeContatoCadastro(chave, contato); });
    });
}

HRESULT CQKCFRT::LeInfoExtrasPorChave(DWORD chave, _Reg_InfoExtras_PS* registro)
{
    return LePorChave(m_CacheInfoExtras, m_cCacheInfoExtras, chave, registro, [&]() -> HRESULT {
        if (!m_pCadastro)
            return ERRO_NAO_ABERTO;
        return Repete([&] { return m_pCadastro->LeInfoExtrasPorChave(chave, registro); });
    });
}

HRESULT CQKCFRT::LeContato(WORD indice, _REG_DF_ZEZU_CONTATOPS* contato)
{
    if (!contato)
        return E_POINTER;
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    // Read into a local record, so the caller's contact keeps its contents on every answer except
    // S_OK.
    RegContatoZEZU servidor{};
    const HRESULT hr = Repete([&] { return m_pCadastro->LeContato(indice, &servidor); });
    if (hr != S_OK) {
        // This read gives the servers up on any answer but success.
        if (SUCCEEDED(hr))
            LiberaAposFalha();
        return hr;
    }
    ConverteContato(servidor, *contato);
    return S_OK;
}

HRESULT CQKCFRT::LeContatoPorChave(DWORD chave, DWORD tipo, DWORD parceiro, _REG_DF_ZEZU_CONTATOPS* contato)
{
    if (!contato)
        return E_POINTER;
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    RegContatoZEZU servidor{};
    const HRESULT hr = Repete([&] { return m_pCadastro->LeContatoPorChave(chave, tipo, parceiro, &servidor); });
    if (hr != S_OK)
        return hr;
    // The owner is compared only when both sides name one. Asking for party 12 and getting a
    // contact of party 15 gives `CONTATO_DE_OUTRO`; a contact with party 0 is accepted, and the
    // shorter overload passes 0 to leave out the test.
    if (parceiro != 0 && servidor.Parceiro != 0 && servidor.Parceiro != parceiro)
        return CONTATO_DE_OUTRO;
    ConverteContato(servidor, *contato);
    return S_OK;
}

HRESULT CQKCFRT::LeContatoPorChave(DWORD chave, DWORD tipo, _REG_DF_ZEZU_CONTATOPS* contato)
{
    return LeContatoPorChave(chave, tipo, 0, contato);
}

HRESULT CQKCFRT::QuantidadeContatos(WORD* quantidade)
{
    if (!quantidade)
        return E_POINTER;
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    return Repete([&] { return m_pCadastro->QuantidadeContatos(quantidade); });
}

HRESULT CQKCFRT::LeContatos(WORD quantidade, _REG_DF_ZEZU_CONTATOPS* contatos)
{
    if (!contatos && quantidade > 0)
        return E_POINTER;
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    // At least one element, so that the server gets a valid pointer even for a count of 0. The
    // elements start zeroed: one the server does not fill comes out as a blank contact with the
    // situation 'A'.
    std::vector<RegContatoZEZU> servidor(std::max<std::size_t>(quantidade, 1));
    const HRESULT hr = Repete([&] { return m_pCadastro->LeContatos(quantidade, servidor.data()); });
    if (FAILED(hr))
        return hr;
    for (WORD i = 0; i < quantidade; ++i)
        ConverteContato(servidor[i], contatos[i]);
    return hr;
}

HRESULT CQKCFRT::GravaContato(WORD indice, const _REG_DF_ZEZU_CONTATOPS* contato, DWORD flags)
{
    if (!contato)
        return E_POINTER;
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    RegContatoZEZU servidor{};
    ConverteContato(*contato, servidor);
    return Repete([&] { return m_pCadastro->GravaContato(indice, &servidor, flags); });
}

// ---- The ZEZU server's further methods, passed through ---------------------------------------
// No retry, except slot 47; a client without its registry server answers that it is not open.

#define QKCFRT_REPASSA(chamada)          \
    do {                                 \
        if (!m_pCadastro)                \
            return ERRO_NAO_ABERTO;      \
        return m_pCadastro->chamada;     \
    } while (false)

// The macro returns from inside its block, so nothing placed after it in a method would run. A
// check on the arguments has to stand before it, as in `Metodo51`.
HRESULT CQKCFRT::Metodo35(BlocoZEZU<2368> bloco) { QKCFRT_REPASSA(Metodo35(bloco)); }
HRESULT CQKCFRT::Metodo36(DWORD a, DWORD b) { QKCFRT_REPASSA(Metodo36(a, b)); }
HRESULT CQKCFRT::Metodo37(DWORD a) { QKCFRT_REPASSA(Metodo37(a)); }
HRESULT CQKCFRT::Metodo38(DWORD a) { QKCFRT_REPASSA(Metodo38(a)); }
HRESULT CQKCFRT::Metodo39(DWORD a, DWORD b) { QKCFRT_REPASSA(Metodo39(a, b)); }
HRESULT CQKCFRT::Metodo41(DWORD a, WORD b, DWORD c) { QKCFRT_REPASSA(Metodo41(a, b, c)); }
HRESULT CQKCFRT::Metodo42(DWORD a, WORD b, DWORD c) { QKCFRT_REPASSA(Metodo42(a, b, c)); }
HRESULT CQKCFRT::Metodo43(DWORD a, WORD b, DWORD c) { QKCFRT_REPASSA(Metodo43(a, b, c)); }
HRESULT CQKCFRT::Metodo44(DWORD a, WORD b, DWORD c) { QKCFRT_REPASSA(Metodo44(a, b, c)); }
HRESULT CQKCFRT::Metodo46(BlocoZEZU<256> bloco, DWORD a) { QKCFRT_REPASSA(Metodo46(bloco, a)); }

HRESULT CQKCFRT::Metodo47(BlocoZEZU<516> bloco)
{
    if (!m_pCadastro)
        return ERRO_NAO_ABERTO;
    return Repete([&] { return m_pCadastro->Metodo47(bloco); });
}

HRESULT CQKCFRT::Metodo51(DWORD a, WORD b, DWORD c)
{
    // With a count of 0 the answer is S_OK before the server is checked, so even a client that is
    // not open reports success.
    if (b == 0)
        return S_OK;
    QKCFRT_REPASSA(Metodo51(a, b, c));
}

HRESULT CQKCFRT::Metodo52(DWORD a, WORD b, DWORD c) { QKCFRT_REPASSA(Metodo52(a, b, c)); }
HRESULT CQKCFRT::Metodo53(DWORD a, DWORD b, DWORD c) { QKCFRT_REPASSA(Metodo53(a, b, c)); }
HRESULT CQKCFRT::Metodo54(DWORD a, DWORD b) { QKCFRT_REPASSA(Metodo54(a, b)); }
HRESULT CQKCFRT::Metodo55(DWORD a, BlocoZEZU<32> bloco, DWORD b) { QKCFRT_REPASSA(Metodo55(a, bloco, b)); }
HRESULT CQKCFRT::Metodo56(DWORD a, DWORD b) { QKCFRT_REPASSA(Metodo56(a, b)); }
HRESULT CQKCFRT::Metodo57(DWORD a, DWORD b, DWORD c, DWORD d) { QKCFRT_REPASSA(Metodo57(a, b, c, d)); }
HRESULT CQKCFRT::Metodo58(DWORD a, DWORD b) { QKCFRT_REPASSA(Metodo58(a, b)); }
HRESULT CQKCFRT::Metodo59(DWORD a, BlocoZEZU<384> bloco, DWORD b, DWORD c)
{
    QKCFRT_REPASSA(Metodo59(a, bloco, b, c));
}
HRESULT CQKCFRT::Metodo62(DWORD a, DWORD b) { QKCFRT_REPASSA(Metodo62(a, b)); }
HRESULT CQKCFRT::Metodo63(BlocoZEZU<174> bloco, DWORD a) { QKCFRT_REPASSA(Metodo63(bloco, a)); }
HRESULT CQKCFRT::Metodo64(DWORD a, DWORD b) { QKCFRT_REPASSA(Metodo64(a, b)); }
HRESULT CQKCFRT::Metodo65(DWORD a, DWORD b, DWORD c) { QKCFRT_REPASSA(Metodo65(a, b, c)); }
HRESULT CQKCFRT::Metodo67(BlocoZEZU<458> bloco, DWORD a, DWORD b) { QKCFRT_REPASSA(Metodo67(bloco, a, b)); }
HRESULT CQKCFRT::Metodo68(BlocoZEZU<458> bloco, DWORD a, DWORD b) { QKCFRT_REPASSA(Metodo68(bloco, a, b)); }
HRESULT CQKCFRT::Metodo69(BlocoZEZU<458> bloco, DWORD a, DWORD b) { QKCFRT_REPASSA(Metodo69(bloco, a, b)); }
HRESULT CQKCFRT::Metodo70(WORD a, BlocoZEZU<74> bloco, DWORD b) { QKCFRT_REPASSA(Metodo70(a, bloco, b)); }
HRESULT CQKCFRT::Metodo71(BlocoZEZU<108> bloco, DWORD a) { QKCFRT_REPASSA(Metodo71(bloco, a)); }
HRESULT CQKCFRT::Metodo72(DWORD a, BlocoZEZU<458> bloco, DWORD b) { QKCFRT_REPASSA(Metodo72(a, bloco, b)); }
HRESULT CQKCFRT::Metodo73(DWORD a, DWORD b, DWORD c) { QKCFRT_REPASSA(Metodo73(a, b, c)); }

#undef QKCFRT_REPASSA
