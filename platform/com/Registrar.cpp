/*
 * Parses a registration script into a tree of roots, keys and values, then walks that tree to
 * write it to the registry or take it out. Leitor cuts the text into tokens, substitutes the
 * %NAME% parts and builds the tree by recursive descent, throwing ErroScript on what it cannot
 * read. ApplyRegistrarScript catches that before the first registry call. Registra and Remove then
 * recurse over the finished tree and stop at the first registry error; both use ApagaArvore to
 * delete whole subtrees.
 */
#include "platform/com/Registrar.h"

#include "platform/registry/Registry.h"

#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace qk::com {
namespace {

// ---- The script as a tree ----

struct Valor {
    // Chooses REG_DWORD over REG_SZ; the number itself stays as text in texto until GravaValor
    // converts it.
    bool dword = false;
    std::string texto;
};

struct Chave {
    std::string nome;
    bool noRemove = false;
    bool forceRemove = false;
    bool remover = false;   // Delete
    // When absent, registration does not write the key's default value.
    std::optional<Valor> padrao;
    std::vector<std::pair<std::string, Valor>> valores;   // val
    std::vector<Chave> subchaves;
};

struct Raiz {
    HKEY chave;
    std::vector<Chave> chaves;
};

// Its message goes no further: ApplyRegistrarScript turns the exception into DISP_E_EXCEPTION.
struct ErroScript : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Single-pass reader with one cursor, pos_. It refers to the script and the replacements without
// copying them, so both must outlive it.
class Leitor {
public:
    Leitor(std::string_view texto, const RegistrarReplacements& trocas) : texto_(texto), trocas_(trocas) {}

    // Reads roots until the text ends; an empty or blank script gives an empty list, which
    // succeeds with no change.
    std::vector<Raiz> Script()
    {
        std::vector<Raiz> raizes;
        while (Proximo()) {
            const Token raiz = Le();
            if (raiz.citado)
                throw ErroScript("raiz");
            raizes.push_back({ChaveRaiz(raiz.texto), {}});
            Espera("{");
            raizes.back().chaves = Chaves();
        }
        return raizes;
    }

private:
    // citado records quoting, so that a quoted 'Delete' or '}' is a plain name and not a keyword
    // or punctuation.
    struct Token {
        std::string texto;
        bool citado = false;
        bool Is(std::string_view s) const { return !citado && texto == s; }
    };

    // Root names match in any letter case, unlike the keywords inside a block.
    static HKEY ChaveRaiz(const std::string& nome)
    {
        std::string n;
        for (char c : nome)
            n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (n == "HKCR" || n == "HKEY_CLASSES_ROOT")
            return HKEY_CLASSES_ROOT;
        if (n == "HKLM" || n == "HKEY_LOCAL_MACHINE")
            return HKEY_LOCAL_MACHINE;
        if (n == "HKCU" || n == "HKEY_CURRENT_USER")
            return HKEY_CURRENT_USER;
        if (n == "HKU" || n == "HKEY_USERS")
            return HKEY_USERS;
        throw ErroScript("raiz");
    }

    // Keys up to the closing brace (consumed).
    std::vector<Chave> Chaves()
    {
        std::vector<Chave> chaves;
        for (;;) {
            if (!Proximo())
                throw ErroScript("fim");
            Token t = Le();
            if (t.Is("}"))
                return chaves;
            Chave chave;
            // The flags may come in any order; the first token that is none of them is taken as
            // the name.
            for (;; t = Le()) {
                if (t.Is("NoRemove"))
                    chave.noRemove = true;
                else if (t.Is("ForceRemove"))
                    chave.forceRemove = true;
                else if (t.Is("Delete"))
                    chave.remover = true;
                else
                    break;
            }
            if (t.Is("{") || t.Is("}") || t.Is("="))
                throw ErroScript("nome");
            if (t.Is("val")) {
                // A named value of the enclosing key, handed back as a key without name.
                const Token nome = Le();
                Espera("=");
                // The newline marks the entry as a value; the loop over a nested block below
                // strips it and files the entry under valores.
                chave.nome = "\n" + nome.texto;
                chave.padrao = LeValor();
                chaves.push_back(std::move(chave));
                continue;
            }
            chave.nome = t.texto;
            // Only peeks, because the default value and the block are both optional and what
            // follows may belong to the next key.
            if (Olha("=")) {
                Le();
                chave.padrao = LeValor();
            }
            if (Olha("{")) {
                Le();
                for (auto& sub : Chaves()) {
                    if (!sub.nome.empty() && sub.nome[0] == '\n')
                        chave.valores.emplace_back(sub.nome.substr(1), *sub.padrao);
                    else
                        chave.subchaves.push_back(std::move(sub));
                }
            }
            chaves.push_back(std::move(chave));
        }
    }

    Valor LeValor()
    {
        const Token tipo = Le();
        Valor valor;
        if (tipo.Is("s"))
            valor.dword = false;
        else if (tipo.Is("d"))
            valor.dword = true;
        else
            throw ErroScript("tipo");
        valor.texto = Le().texto;
        if (valor.dword) {
            std::size_t fim = 0;
            try {
                // Checked while parsing, so that GravaValor can convert the same text later
                // without throwing halfway through the writes. Base 0 accepts the C prefixes: 0x10
                // is 16 and 010 is 8.
                std::stoul(valor.texto, &fim, 0);
            } catch (const std::exception&) {
                throw ErroScript("número");
            }
            // stoul stops at the first character it cannot use: for 12xy fim is 2 and the size 4,
            // so the value is refused.
            if (fim != valor.texto.size())
                throw ErroScript("número");
        }
        return valor;
    }

    void Espera(std::string_view s)
    {
        if (!Proximo() || !Le().Is(s))
            throw ErroScript("esperado");
    }

    // Compares the raw character and leaves it unread; only blanks are skipped.
    bool Olha(std::string_view s)
    {
        if (!Proximo())
            return false;
        const std::size_t depois = pos_;
        if (s.size() != 1 || texto_[depois] != s[0])
            return false;
        // "{" opens a block only when a blank follows ({clsid} is a name).
        return s != "{" || depois + 1 >= texto_.size() ||
               std::isspace(static_cast<unsigned char>(texto_[depois + 1]));
    }

    // Skips blanks: true when a token follows.
    bool Proximo()
    {
        while (pos_ < texto_.size() && std::isspace(static_cast<unsigned char>(texto_[pos_])))
            ++pos_;
        return pos_ < texto_.size();
    }

    Token Le()
    {
        if (!Proximo())
            throw ErroScript("fim");
        const char c = texto_[pos_];
        // Must agree with the brace rule in Olha, or a brace that Olha takes for the start of a
        // block would be read here as a name.
        const bool nomeEntreChaves = c == '{' && pos_ + 1 < texto_.size() &&
                                     !std::isspace(static_cast<unsigned char>(texto_[pos_ + 1]));
        if ((c == '{' && !nomeEntreChaves) || c == '}' || c == '=') {
            ++pos_;
            return {std::string(1, c), false};
        }
        std::string bruto;
        bool citado = false;
        if (c == '\'') {
            citado = true;
            ++pos_;
            for (;;) {
                if (pos_ >= texto_.size())
                    throw ErroScript("texto");
                // A doubled quote stands for one and the text goes on, so 'it''s' gives it's; a
                // single quote ends the text.
                if (texto_[pos_] == '\'') {
                    if (pos_ + 1 < texto_.size() && texto_[pos_ + 1] == '\'') {
                        bruto += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                bruto += texto_[pos_++];
            }
        } else if (nomeEntreChaves) {
            // A name in braces ({clsid}) runs to its closing brace.
            const std::size_t fim = texto_.find('}', pos_);
            if (fim == std::string_view::npos)
                throw ErroScript("nome");
            bruto = std::string(texto_.substr(pos_, fim + 1 - pos_));
            pos_ = fim + 1;
        } else {
            // A word ends at a blank, a brace or '='.
            while (pos_ < texto_.size()) {
                const char d = texto_[pos_];
                if (std::isspace(static_cast<unsigned char>(d)) || d == '=' || d == '{' || d == '}')
                    break;
                bruto += d;
                ++pos_;
            }
        }
        // Replacement happens after the token is cut, so a path with blanks put in for %MODULE%
        // stays one token.
        return {Troca(bruto), citado};
    }

    // Works in one pass; text put in is not scanned again. In 100%% the first % is at index 3 and
    // fim is 4, the name between them is empty, so one % is written and the scan goes on after 4.
    // An unpaired % or an unknown name fails the script.
    std::string Troca(const std::string& texto) const
    {
        std::string saida;
        for (std::size_t i = 0; i < texto.size(); ++i) {
            if (texto[i] != '%') {
                saida += texto[i];
                continue;
            }
            const std::size_t fim = texto.find('%', i + 1);
            if (fim == std::string::npos)
                throw ErroScript("%");
            const std::string nome = texto.substr(i + 1, fim - i - 1);
            if (nome.empty()) {
                saida += '%';
            } else {
                const auto it = trocas_.find(nome);
                if (it == trocas_.end())
                    throw ErroScript("%");
                saida += it->second;
            }
            i = fim;
        }
        return saida;
    }

    std::string_view texto_;
    const RegistrarReplacements& trocas_;
    std::size_t pos_ = 0;
};

// ---- Applying the tree ----

struct ChaveAberta {
    // Closed on every way out of the scope, early returns included; null means there is nothing to
    // close.
    HKEY h = nullptr;
    ~ChaveAberta()
    {
        if (h)
            RegCloseKey(h);
    }
};

LONG ApagaArvore(HKEY pai, const std::string& nome)
{
    ChaveAberta chave;
    LONG r = RegOpenKeyEx(pai, nome.c_str(), 0, KEY_ALL_ACCESS, &chave.h);
    // Nothing to delete counts as success, so a ForceRemove key can be registered for the first
    // time.
    if (r == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (r != ERROR_SUCCESS)
        return r;
    for (;;) {
        char sub[256];
        DWORD tamanho = sizeof(sub);
        // Index 0 each time: the subkey found is deleted before the next call, so another one
        // takes its place. Counting upwards would skip keys.
        r = RegEnumKeyEx(chave.h, 0, sub, &tamanho, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS)
            return r;
        if ((r = ApagaArvore(chave.h, sub)) != ERROR_SUCCESS)
            return r;
    }
    // Closed before the key is deleted, and cleared so that the destructor does not close it
    // again.
    RegCloseKey(chave.h);
    chave.h = nullptr;
    return RegDeleteKey(pai, nome.c_str());
}

LONG GravaValor(HKEY chave, const std::string& nome, const Valor& valor)
{
    if (valor.dword) {
        const DWORD numero = static_cast<DWORD>(std::stoul(valor.texto, nullptr, 0));
        // A null name addresses the key's default value, which Registra asks for with an empty
        // name.
        return RegSetValueEx(chave, nome.empty() ? nullptr : nome.c_str(), 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&numero), sizeof(numero));
    }
    return RegSetValueEx(chave, nome.empty() ? nullptr : nome.c_str(), 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(valor.texto.c_str()),
                         static_cast<DWORD>(valor.texto.size() + 1));
}

// Works from parent to children, since each subkey is created under the handle opened here. Delete
// is tested first, so it wins over ForceRemove and the rest of the entry is ignored.
LONG Registra(HKEY pai, const Chave& chave)
{
    if (chave.remover)
        return ApagaArvore(pai, chave.nome);
    if (chave.forceRemove)
        if (const LONG r = ApagaArvore(pai, chave.nome); r != ERROR_SUCCESS)
            return r;
    ChaveAberta aberta;
    // Opens the key when it already exists, so contents the script does not name stay unless
    // ForceRemove cleared them.
    LONG r = RegCreateKeyEx(pai, chave.nome.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &aberta.h, nullptr);
    if (r != ERROR_SUCCESS)
        return r;
    if (chave.padrao && (r = GravaValor(aberta.h, "", *chave.padrao)) != ERROR_SUCCESS)
        return r;
    for (const auto& [nome, valor] : chave.valores)
        if ((r = GravaValor(aberta.h, nome, valor)) != ERROR_SUCCESS)
            return r;
    for (const auto& sub : chave.subchaves)
        if ((r = Registra(aberta.h, sub)) != ERROR_SUCCESS)
            return r;
    return ERROR_SUCCESS;
}

// Works from children to parent: named values, then subkeys, then the key itself. A Delete entry
// is skipped, as registration left nothing of it to take out.
LONG Remove(HKEY pai, const Chave& chave)
{
    if (chave.remover)
        return ERROR_SUCCESS;
    // NoRemove wins when both flags are set: the key stays and only its listed contents are
    // processed.
    if (chave.forceRemove && !chave.noRemove)
        return ApagaArvore(pai, chave.nome);
    DWORD subchaves = 0;
    {
        // The inner block closes this handle before ApagaArvore deletes the key below.
        ChaveAberta aberta;
        LONG r = RegOpenKeyEx(pai, chave.nome.c_str(), 0, KEY_ALL_ACCESS, &aberta.h);
        if (r == ERROR_FILE_NOT_FOUND)
            return ERROR_SUCCESS;
        if (r != ERROR_SUCCESS)
            return r;
        for (const auto& [nome, valor] : chave.valores) {
            r = RegDeleteValue(aberta.h, nome.c_str());
            if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
                return r;
        }
        for (const auto& sub : chave.subchaves)
            if ((r = Remove(aberta.h, sub)) != ERROR_SUCCESS)
                return r;
        // Counted after the recursion, so a subkey still here is either not in the script or was
        // kept by it; even one keeps this key.
        r = RegQueryInfoKey(aberta.h, nullptr, nullptr, nullptr, &subchaves, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
        if (r != ERROR_SUCCESS)
            return r;
    }
    if (chave.noRemove || subchaves != 0)
        return ERROR_SUCCESS;
    // Takes the default value and any unlisted values along with the key.
    return ApagaArvore(pai, chave.nome);
}

}   // namespace

HRESULT ApplyRegistrarScript(std::string_view script, bool registering, const RegistrarReplacements& replacements)
{
    std::vector<Raiz> raizes;
    try {
        raizes = Leitor(script, replacements).Script();
    } catch (const ErroScript&) {
        return DISP_E_EXCEPTION;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Entries run in script order, and a failure ends the loop without undoing the earlier ones.
    for (const auto& raiz : raizes)
        for (const auto& chave : raiz.chaves) {
            const LONG r = registering ? Registra(raiz.chave, chave) : Remove(raiz.chave, chave);
            if (r != ERROR_SUCCESS)
                return HRESULT_FROM_WIN32(static_cast<DWORD>(r));
        }
    return S_OK;
}

std::string ModulePath()
{
    std::vector<char> caminho(4096);
    const ssize_t n = ::readlink("/proc/self/exe", caminho.data(), caminho.size() - 1);
    // readlink adds no terminator, so the length it returns sets the end; a failure gives an empty
    // string.
    return n > 0 ? std::string(caminho.data(), static_cast<std::size_t>(n)) : std::string();
}

}   // namespace qk::com
