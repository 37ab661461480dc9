#include "ZTCPGeradorS/data/OrdemBens.h"

#include "ZTCPGeradorS/data/ZTCPMapSort.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

template <class T>
int Compara(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The fields of two assets compared in turn; the first that differs decides, 0 when all are
// equal. Each field is read by a getter: the record is packed.
template <class R, class... Campos>
int ComparaCampos(const R& a, const R& b, Campos... campos)
{
    int r = 0;
    static_cast<void>((((r = Compara(campos(a), campos(b))) != 0) || ...));
    return r;
}

constexpr auto PelaConta = [](const auto& b) { return DWORD{b.ContaPatrimonial}; };
constexpr auto PeloGerencial = [](const auto& b) { return DWORD{b.ContaGerencial}; };
constexpr auto PelaFilial = [](const auto& b) { return WORD{b.Filial}; };
constexpr auto PelaEspecie = [](const auto& b) { return WORD{b.Especie}; };
constexpr auto PeloTipo = [](const auto& b) { return WORD{b.Tipo}; };

// Whole records (RegBemCompleto) hold the long texts; the fields of the order (RegOrdemBem) do
// not, and are never sorted by an order that reads them (OrdemLeTextos).
template <class R>
constexpr bool kComTextos = std::is_same_v<R, RegBemCompleto>;

// Byte-wise comparison of two zero-terminated texts kept in fields of `largura` bytes.
int ComparaTextoOrdem(const char* a, const char* b, std::size_t largura)
{
    const int r = std::strncmp(a, b, largura);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

template <std::size_t N>
int ComparaCampo(const char (&a)[N], const char (&b)[N])
{
    return ComparaTextoOrdem(a, b, N);
}

int ComparaString(const std::string& a, const std::string& b)
{
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

template <class R>
int TipoValor(const R& b)
{
    return b.Tipo >> 8;
}

// Latin-1 lower case: A-Z and the accented capitals (0xC0 to 0xDE, but the multiplication
// sign 0xD7).
unsigned char Minuscula(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 32);
    return c;
}

template <std::size_t N>
void MinusculasNoLugar(char (&texto)[N])
{
    for (std::size_t i = 0; i < N && texto[i] != '\0'; ++i)
        texto[i] = static_cast<char>(Minuscula(static_cast<unsigned char>(texto[i])));
}

// Comparison without regard to case of two texts already in lower case: byte-wise.
template <std::size_t N>
int ComparaMinusculas(char (&a)[N], char (&b)[N])
{
    MinusculasNoLugar(a);
    MinusculasNoLugar(b);
    return ComparaCampo(a, b);
}

// The id of a record for a description key.
template <class R>
DWORD IdDaDescricao(std::uint16_t chave, const R& b)
{
    switch (chave) {
    case eTipoSortBem::eDescricaoConta: return b.ContaPatrimonial;
    case eTipoSortBem::eDescricaoGerencial: return b.ContaGerencial;
    case eTipoSortBem::eDescricaoEspecie: return b.Especie;
    case eTipoSortBem::eDescricaoPlanta: return b.Planta;
    default: return b.Local;
    }
}

// The fixed part of the user order: every key but the descriptions.
template <class R>
int ComparaChaveSimples(std::uint16_t chave, R& a, R& b)
{
    if constexpr (kComTextos<R>) {
        switch (chave) {
        case eTipoSortBem::eTextoEspecie: return ComparaCampo(a.TextoEspecie, b.TextoEspecie);
        case eTipoSortBem::eTexto: return ComparaCampo(a.Texto, b.Texto);
        case eTipoSortBem::eTexto1030: return ComparaMinusculas(a.Texto1030, b.Texto1030);
        case eTipoSortBem::eTexto930: return ComparaMinusculas(a.Texto930, b.Texto930);
        default: break;
        }
    }
    switch (chave) {
    case eTipoSortBem::eCodigo: return ComparaCampo(a.CodBem, b.CodBem);
    case eTipoSortBem::eTipoValor: return Compara(a.Tipo, b.Tipo);
    case eTipoSortBem::eAdicao: return Compara(a.Adicao, b.Adicao);
    case eTipoSortBem::eFilial: return Compara(a.Filial, b.Filial);
    case eTipoSortBem::eConta: return Compara(a.ContaPatrimonial, b.ContaPatrimonial);
    case eTipoSortBem::eGerencial: return Compara(a.ContaGerencial, b.ContaGerencial);
    case eTipoSortBem::ePlanta: return Compara(a.Planta, b.Planta);
    case eTipoSortBem::eLocal: return Compara(a.Local, b.Local);
    case eTipoSortBem::eAquisicao: return Compara(a.DataAquisicao, b.DataAquisicao);
    case eTipoSortBem::eBaixa: return Compara(a.DataBaixa, b.DataBaixa);
    default: return 0;
    }
}

// code, value type, addition: the tail of most orders.
template <class R>
int CodigoTipoAdicao(const R& a, const R& b)
{
    if (int r = ComparaCampo(a.CodBem, b.CodBem))
        return r;
    if (int r = Compara(TipoValor(a), TipoValor(b)))
        return r;
    return Compara(a.Adicao, b.Adicao);
}

// Sorts indexes of the records stably with `menor`, then puts the records in that order in
// place, cycle by cycle (each record moves once, through one spare record).
template <class R, class Menor>
void OrdenaPorIndices(std::span<R> bens, Menor&& menor)
{
    std::vector<std::uint32_t> indices(bens.size());
    std::iota(indices.begin(), indices.end(), 0u);
    std::stable_sort(indices.begin(), indices.end(), menor);
    // indices[k] is the record that goes to place k.
    for (std::size_t inicio = 0; inicio < indices.size(); ++inicio) {
        if (indices[inicio] == inicio)
            continue;
        const R guardado = bens[inicio];
        std::size_t lugar = inicio;
        while (indices[lugar] != inicio) {
            const std::size_t origem = indices[lugar];
            bens[lugar] = bens[origem];
            indices[lugar] = static_cast<std::uint32_t>(lugar);
            lugar = origem;
        }
        bens[lugar] = guardado;
        indices[lugar] = static_cast<std::uint32_t>(lugar);
    }
}

// One key of the user order for one record, in a form compared without the record (a sort
// that reads 1130-byte records at random waits on memory): a number (the field, or the rank
// of the record's description among all of them), or the first 16 bytes of a text as two
// big-endian numbers, the record deciding only when they tie.
struct ValorChave {
    std::uint64_t alto = 0;
    std::uint64_t baixo = 0;
};

enum class FormaChave {
    Numero,
    Prefixo,
    Registro,   // the texts compared without regard to case: lower-cased in place as compared
};

std::uint64_t BigEndian(const unsigned char* bytes)
{
    std::uint64_t valor = 0;
    for (int i = 0; i < 8; ++i)
        valor = (valor << 8) | bytes[i];
    return valor;
}

// The first 16 bytes of a text field up to its terminator, zeros after it: where two
// prefixes differ, their order is the byte-wise order of the texts.
template <std::size_t N>
ValorChave PrefixoTexto(const char (&campo)[N])
{
    static_assert(N > 16);
    unsigned char bytes[16]{};
    for (std::size_t i = 0; i < 16 && campo[i] != '\0'; ++i)
        bytes[i] = static_cast<unsigned char>(campo[i]);
    return {BigEndian(bytes), BigEndian(bytes + 8)};
}

template <class R>
std::uint64_t NumeroDaChave(std::uint16_t chave, const R& b)
{
    switch (chave) {
    case eTipoSortBem::eTipoValor: return b.Tipo;
    case eTipoSortBem::eAdicao: return b.Adicao;
    case eTipoSortBem::eFilial: return b.Filial;
    case eTipoSortBem::eConta: return b.ContaPatrimonial;
    case eTipoSortBem::eGerencial: return b.ContaGerencial;
    case eTipoSortBem::ePlanta: return b.Planta;
    case eTipoSortBem::eLocal: return b.Local;
    case eTipoSortBem::eAquisicao: return b.DataAquisicao;
    case eTipoSortBem::eBaixa: return b.DataBaixa;
    default: return 0;
    }
}

// The rank of each record's description for a description key with a map (equal texts, equal
// ranks; the texts compare as ComparaString); all 0 (a tie) without a map.
template <class R>
void RanksDasDescricoes(std::uint16_t chave, std::span<R> bens, std::size_t j, std::size_t k,
                        std::vector<ValorChave>& valores)
{
    CZTCPMapPonteiroValor* mapa = MapaSort().BuscaMapa(static_cast<eTipoSortBem::eTipoSortBem>(chave));
    if (!mapa)
        return;
    std::vector<const std::string*> textos(bens.size());
    for (std::size_t i = 0; i < bens.size(); ++i)
        textos[i] = &mapa->Descricao(IdDaDescricao(chave, bens[i]));
    std::vector<const std::string*> distintos = textos;
    std::sort(distintos.begin(), distintos.end(), std::less<const std::string*>());
    distintos.erase(std::unique(distintos.begin(), distintos.end()), distintos.end());
    std::sort(distintos.begin(), distintos.end(),
              [](const std::string* a, const std::string* b) { return ComparaString(*a, *b) < 0; });
    std::unordered_map<const std::string*, std::uint64_t> ranks;
    ranks.reserve(distintos.size());
    std::uint64_t rank = 0;
    for (std::size_t d = 0; d < distintos.size(); ++d) {
        if (d > 0 && ComparaString(*distintos[d - 1], *distintos[d]) != 0)
            ++rank;
        ranks.emplace(distintos[d], rank);
    }
    for (std::size_t i = 0; i < bens.size(); ++i)
        valores[i * k + j].alto = ranks[textos[i]];
}

// The user order over a whole array: each record's keys are taken once into a compact array
// (with the same result as the comparison of the records key by key), then the keys compare
// in list order.
template <class R>
void OrdenaPorChaveUsuario(std::span<R> bens)
{
    const auto chaves = ChavesSortBem();
    std::vector<std::uint16_t> ativas;
    for (std::uint16_t chave : chaves)
        if (chave != eTipoSortBem::eNenhum && chave <= eTipoSortBem::eDescricaoLocal)
            ativas.push_back(chave);

    // valores[i * k + j]: the j-th active key of record i.
    const std::size_t k = ativas.size();
    std::vector<FormaChave> formas(k, FormaChave::Numero);
    std::vector<ValorChave> valores(bens.size() * k);
    for (std::size_t j = 0; j < k; ++j) {
        const std::uint16_t chave = ativas[j];
        if (EChaveDescricao(chave)) {
            RanksDasDescricoes(chave, bens, j, k, valores);
            continue;
        }
        switch (chave) {
        case eTipoSortBem::eCodigo:
        case eTipoSortBem::eTextoEspecie:
        case eTipoSortBem::eTexto:
            formas[j] = FormaChave::Prefixo;
            for (std::size_t i = 0; i < bens.size(); ++i) {
                const R& b = bens[i];
                if constexpr (kComTextos<R>)
                    valores[i * k + j] = chave == eTipoSortBem::eCodigo         ? PrefixoTexto(b.CodBem)
                                         : chave == eTipoSortBem::eTextoEspecie ? PrefixoTexto(b.TextoEspecie)
                                                                                : PrefixoTexto(b.Texto);
                else
                    valores[i * k + j] = PrefixoTexto(b.CodBem);
            }
            break;
        case eTipoSortBem::eTexto1030:
        case eTipoSortBem::eTexto930: formas[j] = FormaChave::Registro; break;
        default:
            for (std::size_t i = 0; i < bens.size(); ++i)
                valores[i * k + j].alto = NumeroDaChave(chave, bens[i]);
            break;
        }
    }

    OrdenaPorIndices(bens, [&](std::uint32_t ia, std::uint32_t ib) {
        const ValorChave* va = valores.data() + ia * k;
        const ValorChave* vb = valores.data() + ib * k;
        for (std::size_t j = 0; j < k; ++j) {
            int r = 0;
            if (formas[j] == FormaChave::Registro) {
                r = ComparaChaveSimples(ativas[j], bens[ia], bens[ib]);
            } else if (va[j].alto != vb[j].alto) {
                r = Compara(va[j].alto, vb[j].alto);
            } else if (formas[j] == FormaChave::Prefixo) {
                r = va[j].baixo != vb[j].baixo ? Compara(va[j].baixo, vb[j].baixo)
                                               : ComparaChaveSimples(ativas[j], bens[ia], bens[ib]);
            }
            if (r != 0)
                return r < 0;
        }
        return false;
    });
}

template <class R>
int BemPorCodigo(const R& a, const R& b)
{
    return CodigoTipoAdicao(a, b);
}

template <class R>
int BemPorConta(const R& a, const R& b)
{
    if (int r = Compara(a.ContaPatrimonial, b.ContaPatrimonial))
        return r;
    return ComparaCampo(a.CodBem, b.CodBem);
}

template <class R>
int BemPorGerencial(const R& a, const R& b)
{
    if (int r = Compara(a.ContaGerencial, b.ContaGerencial))
        return r;
    return ComparaCampo(a.CodBem, b.CodBem);
}

template <class R>
int BemPorContaGerencial(const R& a, const R& b)
{
    if (int r = ComparaCampos(a, b, PelaConta, PeloGerencial, PelaEspecie))
        return r;
    return CodigoTipoAdicao(a, b);
}

template <class R>
int BemPorAquisicao(const R& a, const R& b)
{
    if (int r = Compara(a.DataAquisicao, b.DataAquisicao))
        return r;
    return ComparaCampo(a.CodBem, b.CodBem);
}

template <class R>
int BemPorContaTipoValor(const R& a, const R& b)
{
    if (int r = Compara(a.ContaPatrimonial, b.ContaPatrimonial))
        return r;
    if (int r = Compara(TipoValor(a), TipoValor(b)))
        return r;
    if (int r = Compara(a.ContaGerencial, b.ContaGerencial))
        return r;
    return Compara(a.Filial, b.Filial);
}

template <class R>
int BemPorContaFilial(const R& a, const R& b)
{
    if (int r = ComparaCampos(a, b, PelaConta, PelaFilial, PelaEspecie))
        return r;
    return CodigoTipoAdicao(a, b);
}

template <class R>
int BemPorGerencialEspecie(const R& a, const R& b)
{
    if (int r = ComparaCampos(a, b, PeloGerencial, PelaEspecie))
        return r;
    return CodigoTipoAdicao(a, b);
}

template <class R>
int BemPorGerencialFilial(const R& a, const R& b)
{
    if (int r = ComparaCampos(a, b, PeloGerencial, PelaFilial, PelaEspecie))
        return r;
    return CodigoTipoAdicao(a, b);
}

template <class R>
int BemPorFilial(const R& a, const R& b)
{
    return ComparaCampos(a, b, PelaFilial, PelaConta, PeloGerencial, PeloTipo);
}

}   // namespace

int ComparaBemPorCodigo(const RegBemCompleto& a, const RegBemCompleto& b)
{
    return BemPorCodigo(a, b);
}

int ComparaBemPorConta(const RegBemCompleto& a, const RegBemCompleto& b)
{
    return BemPorConta(a, b);
}

int ComparaBemPorGerencial(const RegBemCompleto& a, const RegBemCompleto& b)
{
    return BemPorGerencial(a, b);
}

int ComparaBemPorContaGerencial(const RegBemCompleto& a, const RegBemCompleto& b)
{
    return BemPorContaGerencial(a, b);
}

int ComparaBemPorAquisicao(const RegBemCompleto& a, const RegBemCompleto& b)
{
    return BemPorAquisicao(a, b);
}

int ComparaBemPorContaTipoValor(const RegBemCompleto& a, const RegBemCompleto& b)
{
    return BemPorContaTipoValor(a, b);
}

int ComparaBemPorContaFilial(const RegBemCompleto& a, const RegBemCompleto& b)
{
    return BemPorContaFilial(a, b);
}

int ComparaBemPorGerencialEspecie(const RegBemCompleto& a, const RegBemCompleto& b)
{
    return BemPorGerencialEspecie(a, b);
}

int ComparaBemPorGerencialFilial(const RegBemCompleto& a, const RegBemCompleto& b)
{
    return BemPorGerencialFilial(a, b);
}

int ComparaBemPorFilial(const RegBemCompleto& a, const RegBemCompleto& b)
{
    return BemPorFilial(a, b);
}

int ComparaBemPorContaTexto(const RegBemCompleto& a, const RegBemCompleto& b)
{
    if (int r = Compara(a.ContaPatrimonial, b.ContaPatrimonial))
        return r;
    // From the fifth character on; a text of four characters or fewer counts as empty.
    auto resto = [](const RegBemCompleto& bem) -> const char* {
        return ::strnlen(bem.Texto, sizeof bem.Texto) > 4 ? bem.Texto + 4 : "";
    };
    return ComparaTextoOrdem(resto(a), resto(b), sizeof a.Texto - 4);
}

int ComparaBemPorChave(std::uint16_t chave, RegBemCompleto& a, RegBemCompleto& b)
{
    if (!EChaveDescricao(chave))
        return ComparaChaveSimples(chave, a, b);
    CZTCPMapPonteiroValor* mapa = MapaSort().BuscaMapa(static_cast<eTipoSortBem::eTipoSortBem>(chave));
    if (!mapa)
        return 0;
    const std::string& da = mapa->Descricao(IdDaDescricao(chave, a));
    const std::string& db = mapa->Descricao(IdDaDescricao(chave, b));
    return ComparaString(da, db);
}

int ComparaBemPorChaveUsuario(RegBemCompleto& a, RegBemCompleto& b)
{
    for (std::uint16_t chave : ChavesSortBem()) {
        if (chave == eTipoSortBem::eNenhum || chave > eTipoSortBem::eDescricaoLocal)
            continue;
        if (int r = ComparaBemPorChave(chave, a, b))
            return r;
    }
    return 0;
}

namespace {
template <class R>
using Comparacao = int (*)(const R&, const R&);

// The comparison of a fixed order code; none for any other code (and, for the fields of the
// order, for the order that reads a long text).
template <class R>
Comparacao<R> ComparacaoDaOrdem(std::uint16_t ordem)
{
    switch (ordem) {
    case 1:
    case 2: return &BemPorCodigo<R>;
    case 5:
    case 6: return &BemPorConta<R>;
    case 7: return &BemPorGerencial<R>;
    case 10: return &BemPorContaGerencial<R>;
    case 12: return &BemPorAquisicao<R>;
    case 20: return &BemPorContaTipoValor<R>;
    case 24:
        if constexpr (kComTextos<R>)
            return &ComparaBemPorContaTexto;
        else
            return nullptr;
    case 25: return &BemPorContaFilial<R>;
    case 26: return &BemPorGerencialEspecie<R>;
    case 27: return &BemPorGerencialFilial<R>;
    case 29: return &BemPorFilial<R>;
    default: return nullptr;
    }
}

template <class R>
void Ordena(std::span<R> bens, std::uint16_t ordem)
{
    if (bens.size() < 2)
        return;
    if (ordem == 0 || ordem == 33) {
        OrdenaPorChaveUsuario(bens);
        return;
    }
    if (Comparacao<R> compara = ComparacaoDaOrdem<R>(ordem))
        OrdenaPorIndices(bens, [&](std::uint32_t a, std::uint32_t b) { return compara(bens[a], bens[b]) < 0; });
}
}   // namespace

bool OrdemConhecida(std::uint16_t ordem)
{
    return ordem == 0 || ordem == 33 || ComparacaoDaOrdem<RegBemCompleto>(ordem) != nullptr;
}

bool OrdemLeTextos(std::uint16_t ordem)
{
    if (ordem == 24)
        return true;
    if (ordem != 0 && ordem != 33)
        return false;
    return std::any_of(ChavesSortBem().begin(), ChavesSortBem().end(), [](std::uint16_t chave) {
        return chave == eTipoSortBem::eTextoEspecie || chave == eTipoSortBem::eTexto ||
               chave == eTipoSortBem::eTexto1030 || chave == eTipoSortBem::eTexto930;
    });
}

RegOrdemBem RegOrdemBem::De(const RegBemCompleto& b)
{
    RegOrdemBem o{};
    o.IdBem = b.IdBem;
    std::memcpy(o.CodBem, b.CodBem, sizeof o.CodBem);
    o.Especie = b.Especie;
    o.Tipo = b.Tipo;
    o.Adicao = b.Adicao;
    o.Filial = b.Filial;
    o.ContaPatrimonial = b.ContaPatrimonial;
    o.ContaGerencial = b.ContaGerencial;
    o.Planta = b.Planta;
    o.Local = b.Local;
    o.DataAquisicao = b.DataAquisicao;
    o.DataBaixa = b.DataBaixa;
    return o;
}

void OrdenaBens(std::span<RegBemCompleto> bens, std::uint16_t ordem)
{
    Ordena(bens, ordem);
}

void OrdenaBens(std::span<RegOrdemBem> bens, std::uint16_t ordem)
{
    Ordena(bens, ordem);
}
