// Stand-in of the ZEZU server: the party registry. Each record of a party is kept whole in
// its own table (RecordTables.h); slot 10 selects a party for the parts slots, slot 3 selects
// the party that the following writes go to (id 0: a new party, numbered after the highest).
// The pass-through methods answer E_NOTIMPL: what they do is the registry's own business.
#include "idl/suite/IZEZU.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include "platform/win/Bstr.h"

#include <cctype>
#include <span>

namespace qk::suite {

namespace {

// Stores and reads the records of parties as raw bytes in SQL tables, BytesDe giving the byte
// view, which borrows the record and must not outlive it. Two separate cursors steer the calls:
// GravaPrincipal sets gravacao_, which the GravaParte writers use, and LeParceiro sets
// selecionado_, which the LeParte readers and most contact methods use. Those part methods ignore
// their own DWORD argument, so the principal record has to be written or read first. QuantidadeIds
// builds a list that LeIds then pages through. The batch, letter, rate and block methods go by
// their arguments alone.
template <class Registro>
std::span<const std::uint8_t> BytesDe(const Registro& registro)
{
    return {reinterpret_cast<const std::uint8_t*>(&registro), sizeof registro};
}

class CZEZU final : public ServidorSuite<CZEZU, IZEZU> {
public:
    static constexpr CLSID kClsid = CLSID_ZEZU;

    // ---- Writing ----
    HRESULT GravaPrincipal(DWORD id, const RegZEZUPrincipal* principal, const TextosParceiroZEZU* textos) override
    {
        return Leitura(3, [&](BancoSuite& banco) -> HRESULT {
            if (!principal)
                return E_POINTER;
            // The 0 is the fallback for an empty table, so the first party gets 1; with a highest
            // id of 41 the new one gets 42. The assignment changes the by-value parameter that the
            // insert and gravacao_ use below. The caller does not see the number here, but
            // GravaComplemento hands it out.
            if (id == 0)
                id = static_cast<DWORD>(banco.Escalar("SELECT max(IdParceiro) FROM RegZEZUPrincipal", 0) + 1);
            // The caller's record is const, so the changes go into a copy. Its text lengths and
            // pointers describe the caller's memory and would mean nothing when read back; the
            // texts go into columns of their own, and LeParceiro works the lengths out again.
            RegZEZUPrincipal gravado = *principal;
            gravado.TamanhoTexto1 = gravado.TamanhoTexto2 = 0;
            gravado.PonteiroTexto1 = gravado.PonteiroTexto2 = 0;
            // A null textos counts as two empty texts, so a write without it does not keep any
            // text stored earlier for the party.
            const std::string texto1 = textos ? BstrToLatin1(textos->Texto1) : std::string();
            const std::string texto2 = textos ? BstrToLatin1(textos->Texto2) : std::string();
            banco.Executa("INSERT OR REPLACE INTO RegZEZUPrincipal (IdParceiro, Texto1, Texto2, Registro) "
                          "VALUES (?, ?, ?, ?)",
                          id, texto1, texto2, BytesDe(gravado));
            // Set after the insert, with the final id, so that the part writers follow a newly
            // numbered party as well. A null principal returns before this point and leaves the
            // earlier target in place.
            gravacao_ = id;
            return S_OK;
        });
    }

    HRESULT GravaPessoaJuridica(DWORD, const RegZEZUPessoaJuridica* registro) override { return GravaParte(4, registro); }
    HRESULT GravaPessoaFisica(DWORD, const RegZEZUPessoaFisica* registro) override { return GravaParte(5, registro); }
    HRESULT GravaPessoaRelacionada(DWORD, const RegZEZUPessoaRelacionada* registro) override
    {
        return GravaParte(6, registro);
    }

    HRESULT GravaComplemento(DWORD, const RegZEZUComplemento* registro, DWORD* id) override
    {
        // Checked before GravaParte so that nothing is stored when the number cannot be returned.
        // This path reports slot 7 through Chamada, the other through GravaParte, so the slot is
        // entered once either way.
        if (!id)
            return Chamada(7, [] { return E_POINTER; });
        const HRESULT hr = GravaParte(7, registro);
        // Returns the party number of the last GravaPrincipal, which is how a caller that passed
        // id 0 learns the number given. On failure *id is left as it was.
        if (SUCCEEDED(hr))
            *id = gravacao_;
        return hr;
    }

    HRESULT GravaInfoExtras(DWORD, const RegZEZUInfoExtras* texto) override { return GravaParte(8, texto); }

    // ---- Reading ----
    HRESULT Abre(BSTR empresa, DWORD filial, DWORD usuario) override
    {
        return Chamada(9, [&] {
            // The session takes user before branch, the reverse of this method's order, and the
            // user is narrowed to its low 16 bits.
            return sessao_.Abre(BstrToLatin1(empresa), static_cast<WORD>(usuario), static_cast<LONG>(filial));
        });
    }

    HRESULT LeParceiro(DWORD id, RegZEZUPrincipal* principal, DWORD, TextosParceiroZEZU* textos) override
    {
        return Leitura(10, [&](BancoSuite& banco) -> HRESULT {
            if (!principal || !textos)
                return E_POINTER;
            // Looked up before any output is touched: an unknown id returns E_FAIL with the
            // caller's structures and the current selection unchanged.
            const auto registro = banco.LeRegistro<RegZEZUPrincipal>("WHERE IdParceiro = ?", id);
            if (!registro)
                return E_FAIL;
            // GravaPrincipal keeps the texts outside the Registro bytes, so they need a query of
            // their own.
            Consulta consulta = banco.Prepara("SELECT Texto1, Texto2 FROM RegZEZUPrincipal WHERE IdParceiro = ?");
            consulta.LigaTodos(id);
            consulta.Proxima();
            *principal = *registro;
            // The texts travel as BSTRs in textos; the record carries only their lengths, and its
            // pointer fields stay zero.
            principal->PonteiroTexto1 = principal->PonteiroTexto2 = 0;
            principal->TamanhoTexto1 = DaTexto(consulta.Texto(0), textos->Texto1);
            principal->TamanhoTexto2 = DaTexto(consulta.Texto(1), textos->Texto2);
            // From here on the part readers and the contact methods refer to this party. The
            // writers do not: they keep following gravacao_.
            selecionado_ = id;
            return S_OK;
        });
    }

    HRESULT LePessoaJuridica(DWORD, RegZEZUPessoaJuridica* registro) override { return LeParte(11, registro); }
    HRESULT LePessoaFisica(DWORD, RegZEZUPessoaFisica* registro) override { return LeParte(12, registro); }
    HRESULT LePessoaRelacionada(DWORD, RegZEZUPessoaRelacionada* registro) override { return LeParte(13, registro); }
    HRESULT LeComplemento(DWORD, RegZEZUComplemento* registro) override { return LeParte(14, registro); }
    HRESULT LeInfoExtras(DWORD, RegZEZUInfoExtras* registro) override { return LeParte(15, registro); }

    // ---- Lists ----
    HRESULT QuantidadeListaLetra(BSTR letra, DWORD* quantidade) override
    {
        // Uses the same Letra filter as LeListaLetra, so the result is the number of places that
        // list needs.
        return LeContagem(16, quantidade, "SELECT count(*) FROM ItemListaLetraZEZU WHERE Letra = ?",
                          BstrToLatin1(letra));
    }

    HRESULT LeListaLetra(BSTR letra, DWORD quantidade, ItemListaLetraZEZU* itens) override
    {
        return LeVarios(17, quantidade, itens, "WHERE Letra = ? ORDER BY Ordem", BstrToLatin1(letra));
    }

    HRESULT LeLote(DWORD quantidade, const DWORD* ids, ItemLoteZEZU* itens, DWORD) override
    {
        return Leitura(18, [&](BancoSuite& banco) -> HRESULT {
            // An empty batch may come with null arrays; the loop then does nothing and the answer
            // is S_OK.
            if (quantidade > 0 && (!ids || !itens))
                return E_POINTER;
            for (DWORD i = 0; i < quantidade; ++i) {
                ItemLoteZEZU& item = itens[i];
                // Parte leaves its destination untouched when there is no record, so the item has
                // to be cleared first. An unknown id thus gives an all-zero item, and the batch
                // still succeeds.
                item = ItemLoteZEZU{};
                const DWORD id = ids[i];
                Parte(banco, id, item.Principal);
                // No BSTRs are handed out in a batch, so the lengths are zeroed along with the
                // pointers.
                item.Principal.TamanhoTexto1 = item.Principal.TamanhoTexto2 = 0;
                item.Principal.PonteiroTexto1 = item.Principal.PonteiroTexto2 = 0;
                Parte(banco, id, item.PessoaFisica);
                Parte(banco, id, item.PessoaRelacionada);
                Parte(banco, id, item.PessoaJuridica);
                Parte(banco, id, item.Complemento);
                Parte(banco, id, item.InfoExtras);
                Parte(banco, id, item.Registro23);
                Parte(banco, id, item.Registro29);
            }
            return S_OK;
        });
    }

    // The ids of the parties of a kind letter, in id order. The second letter does not narrow
    // the list here.
    HRESULT QuantidadeIds(BSTR tipo, BSTR, DWORD* total) override
    {
        return Leitura(19, [&](BancoSuite& banco) -> HRESULT {
            if (!total)
                return E_POINTER;
            const std::string letra = BstrToLatin1(tipo);
            // Only the first character of the text counts; an empty one is passed on as a zero
            // character.
            const BYTE bit = BitDoTipo(letra.empty() ? '\0' : letra[0]);
            // List and position are reset together, so the next LeIds starts at the first id of
            // the new list.
            ids_.clear();
            proximoId_ = 0;
            // The flag is tested here rather than in SQL because it sits inside the record bytes,
            // and GravaPrincipal writes no column for it.
            for (const auto& [id, principal] : Parceiros(banco))
                if (principal.Flags1274 & bit)
                    ids_.push_back(id);
            *total = static_cast<DWORD>(ids_.size());
            return S_OK;
        });
    }

    HRESULT LeIds(DWORD pagina, DWORD* ids) override
    {
        return Leitura(20, [&](BancoSuite&) -> HRESULT {
            if (!ids && pagina > 0)
                return E_POINTER;
            // The position survives between calls, so each call continues where the last one
            // stopped, and places past the end get 0. With five ids and pages of three, the first
            // call gives three ids, the second two ids and a 0, and a third gives three zeros,
            // still with S_OK.
            for (DWORD i = 0; i < pagina; ++i)
                ids[i] = proximoId_ < ids_.size() ? ids_[proximoId_++] : 0;
            return S_OK;
        });
    }

    HRESULT GravaRegistro23(DWORD, const RegZEZU23* registro) override { return GravaParte(21, registro); }
    HRESULT LeRegistro23(DWORD, RegZEZU23* registro) override { return LeParte(23, registro); }

    // ---- Contacts of the selected party ----
    HRESULT GravaContato(WORD indice, const RegContatoZEZU* contato, DWORD) override
    {
        return Leitura(24, [&](BancoSuite& banco) -> HRESULT {
            if (!contato)
                return E_POINTER;
            // 0 is the starting value of selecionado_ and means that LeParceiro has not succeeded
            // yet.
            if (selecionado_ == 0)
                return E_FAIL;
            // Filed under the selected party and the index, the pair that LeContato looks up.
            banco.Executa("INSERT OR REPLACE INTO RegContatoZEZU (IdParceiro, Indice, Registro) VALUES (?, ?, ?)",
                          selecionado_, indice, BytesDe(*contato));
            return S_OK;
        });
    }

    HRESULT LeContato(WORD indice, RegContatoZEZU* contato) override
    {
        return LeUm(25, contato, "WHERE IdParceiro = ? AND Indice = ?", selecionado_, indice);
    }

    // The first contact of any party whose first number is the key and whose type is `tipo`.
    HRESULT LeContatoPorChave(DWORD chave, DWORD tipo, DWORD, RegContatoZEZU* contato) override
    {
        return Leitura(26, [&](BancoSuite& banco) -> HRESULT {
            if (!contato)
                return E_POINTER;
            // The number and type are compared in code, record by record. The ordering settles
            // which match is first: if party 4 at index 2 and party 9 at index 0 both fit, party
            // 4's contact is returned. The selected party plays no part.
            for (const RegContatoZEZU& c : banco.LeRegistros<RegContatoZEZU>("ORDER BY IdParceiro, Indice"))
                if (c.Numero0 == chave && c.Tipo == tipo) {
                    *contato = c;
                    return S_OK;
                }
            return E_FAIL;
        });
    }

    HRESULT QuantidadeContatos(WORD* quantidade) override
    {
        return LeContagem(27, quantidade, "SELECT count(*) FROM RegContatoZEZU WHERE IdParceiro = ?", selecionado_);
    }

    HRESULT LeContatos(WORD quantidade, RegContatoZEZU* contatos) override
    {
        return LeVarios(28, quantidade, contatos, "WHERE IdParceiro = ? ORDER BY Indice", selecionado_);
    }

    HRESULT LeRegistro29(DWORD, RegZEZU29* registro) override { return LeParte(29, registro); }
    HRESULT GravaRegistro29(DWORD, const RegZEZU29* registro) override { return GravaParte(30, registro); }

    HRESULT LeTaxas(DWORD chave, RegZEZUTaxas* taxas) override
    {
        // Chave is the id that GravaTaxas wrote under, so the selected party does not matter.
        return LeUm(32, taxas, "WHERE Chave = ?", chave);
    }

    // The rates a party writes are filed under its identifier.
    HRESULT GravaTaxas(DWORD id, WORD taxa1, WORD taxa2, WORD taxa3, WORD taxa4, WORD taxa5, const char* texto) override
    {
        return Leitura(33, [&](BancoSuite& banco) -> HRESULT {
            // Starting from zeros keeps Texto terminated: strncpy stops one byte short of the
            // field, so a longer text is cut and the last byte stays zero. A null texto leaves the
            // field empty.
            RegZEZUTaxas taxas{};
            const WORD valores[] = {taxa1, taxa2, taxa3, taxa4, taxa5};
            std::copy(std::begin(valores), std::end(valores), taxas.Centesimos);
            if (texto)
                std::strncpy(taxas.Texto, texto, sizeof taxas.Texto - 1);
            banco.Executa("INSERT OR REPLACE INTO RegZEZUTaxas (Chave, Registro) VALUES (?, ?)", id, BytesDe(taxas));
            return S_OK;
        });
    }

    // The arguments go unused, but their types, block sizes included, must match the interface for
    // the override to compile.
    HRESULT Metodo35(BlocoZEZU<2368>) override { return NaoServido(35); }
    HRESULT Metodo36(DWORD, DWORD) override { return NaoServido(36); }
    HRESULT Metodo37(DWORD) override { return NaoServido(37); }
    HRESULT Metodo38(DWORD) override { return NaoServido(38); }
    HRESULT Metodo39(DWORD, DWORD) override { return NaoServido(39); }

    HRESULT LeInfoExtrasPorChave(DWORD chave, _Reg_InfoExtras_PS* registro) override
    {
        return LeUm(40, registro, "WHERE Chave = ?", chave);
    }

    HRESULT Metodo41(DWORD, WORD, DWORD) override { return NaoServido(41); }
    HRESULT Metodo42(DWORD, WORD, DWORD) override { return NaoServido(42); }
    HRESULT Metodo43(DWORD, WORD, DWORD) override { return NaoServido(43); }
    HRESULT Metodo44(DWORD, WORD, DWORD) override { return NaoServido(44); }
    HRESULT Metodo46(BlocoZEZU<256>, DWORD) override { return NaoServido(46); }
    HRESULT Metodo47(BlocoZEZU<516>) override { return NaoServido(47); }
    HRESULT Metodo51(DWORD, WORD, DWORD) override { return NaoServido(51); }
    HRESULT Metodo52(DWORD, WORD, DWORD) override { return NaoServido(52); }
    HRESULT Metodo53(DWORD, DWORD, DWORD) override { return NaoServido(53); }
    HRESULT Metodo54(DWORD, DWORD) override { return NaoServido(54); }
    HRESULT Metodo55(DWORD, BlocoZEZU<32>, DWORD) override { return NaoServido(55); }
    HRESULT Metodo56(DWORD, DWORD) override { return NaoServido(56); }
    HRESULT Metodo57(DWORD, DWORD, DWORD, DWORD) override { return NaoServido(57); }
    HRESULT Metodo58(DWORD, DWORD) override { return NaoServido(58); }
    HRESULT Metodo59(DWORD, BlocoZEZU<384>, DWORD, DWORD) override { return NaoServido(59); }

    HRESULT LeContatoCadastro(DWORD chave, _REG_DF_ZEZU_CONTATOPS* contato) override
    {
        return LeUm(60, contato, "WHERE Chave = ?", chave);
    }

    HRESULT Metodo62(DWORD, DWORD) override { return NaoServido(62); }
    HRESULT Metodo63(BlocoZEZU<174>, DWORD) override { return NaoServido(63); }
    HRESULT Metodo64(DWORD, DWORD) override { return NaoServido(64); }
    HRESULT Metodo65(DWORD, DWORD, DWORD) override { return NaoServido(65); }
    HRESULT Metodo67(BlocoZEZU<458>, DWORD, DWORD) override { return NaoServido(67); }
    HRESULT Metodo68(BlocoZEZU<458>, DWORD, DWORD) override { return NaoServido(68); }
    HRESULT Metodo69(BlocoZEZU<458>, DWORD, DWORD) override { return NaoServido(69); }
    HRESULT Metodo70(WORD, BlocoZEZU<74>, DWORD) override { return NaoServido(70); }
    HRESULT Metodo71(BlocoZEZU<108>, DWORD) override { return NaoServido(71); }
    HRESULT Metodo72(DWORD, BlocoZEZU<458>, DWORD) override { return NaoServido(72); }
    HRESULT Metodo73(DWORD, DWORD, DWORD) override { return NaoServido(73); }

    // ---- Block reading ----
    HRESULT IniciaBlocos() override { return Colchete(75); }
    HRESULT TerminaBlocos() override { return Colchete(76); }

    // Records n, n + 1, ... into the 200 places (a missing number leaves its place zero);
    // `ultimo` is the last number given. A number beyond the last record: E_FAIL.
    HRESULT LeBlocos(DWORD n, RegBlocoZEZU* registros, DWORD* ultimo) override
    {
        return Leitura(77, [&](BancoSuite& banco) -> HRESULT {
            if (!registros || !ultimo)
                return E_POINTER;
            // The fallback of -1 tells an empty table from one whose highest number is 0.
            const std::int64_t maior = banco.Escalar("SELECT max(Numero) FROM RegBlocoZEZU", -1);
            if (maior < 0 || n > maior)
                return E_FAIL;
            // Worked out in 64 bits so that a large n cannot wrap. With 420 as the highest number
            // and 200 places, n = 150 ends at 349, while n = 300 would reach 499 and is held at
            // 420.
            const std::int64_t fim = std::min<std::int64_t>(maior, std::int64_t{n} + ZEZU_REGISTROS_BLOCO - 1);
            // Clears the full block even when fewer records follow, so the caller's array must
            // have all the places.
            std::fill(registros, registros + ZEZU_REGISTROS_BLOCO, RegBlocoZEZU{});
            Consulta consulta = banco.Prepara("SELECT Numero FROM RegBlocoZEZU WHERE Numero BETWEEN ? AND ?");
            consulta.LigaTodos(n, fim);
            std::vector<std::int64_t> numeros;
            while (consulta.Proxima())
                numeros.push_back(consulta.Inteiro(0));
            for (const std::int64_t numero : numeros)
                if (const auto registro = banco.LeRegistro<RegBlocoZEZU>("WHERE Numero = ?", numero))
                    registros[numero - n] = *registro;
            *ultimo = static_cast<DWORD>(fim);
            return S_OK;
        });
    }

private:
    // A counted text as a BSTR for the caller (null when empty); its length in characters.
    static WORD DaTexto(const std::string& texto, BSTR& destino)
    {
        if (texto.empty()) {
            destino = nullptr;
            return 0;
        }
        destino = Latin1ToBstr(texto);
        // Latin-1 has one byte per character, so size() is the character count. The limit stops
        // the WORD from wrapping: 70000 characters are reported as 65535 instead of 4464, while
        // the BSTR is made from the whole text.
        return static_cast<WORD>(std::min<std::size_t>(texto.size(), 0xFFFF));
    }

    // A part of the party selected by slot 10; E_FAIL when none is selected or it has none.
    template <class Registro>
    HRESULT LeParte(int slot, Registro* registro)
    {
        return LeUm(slot, registro, "WHERE IdParceiro = ?", selecionado_);
    }

    // A part of the party of the last slot 3.
    template <class Registro>
    HRESULT GravaParte(int slot, const Registro* registro)
    {
        return Leitura(slot, [&](BancoSuite& banco) -> HRESULT {
            if (!registro)
                return E_POINTER;
            // Still 0 until GravaPrincipal has succeeded once, so a part cannot be stored without
            // a party.
            if (gravacao_ == 0)
                return E_FAIL;
            // A table name cannot be bound as a parameter, so it is joined into the statement from
            // the record type's table entry; the values are bound. This lets one template serve
            // every part type.
            banco.Executa(std::string("INSERT OR REPLACE INTO ") + RecordTableOf<Registro>().name +
                              " (IdParceiro, Registro) VALUES (?, ?)",
                          gravacao_, BytesDe(*registro));
            return S_OK;
        });
    }

    // A part of a party for a batch item; zero when it has none.
    template <class Registro>
    static void Parte(const BancoSuite& banco, DWORD id, Registro& destino)
    {
        // Having no record is not an error here, and destino then keeps its content, which is why
        // LeLote clears the item beforehand.
        if (const auto registro = banco.LeRegistro<Registro>("WHERE IdParceiro = ?", id))
            destino = *registro;
    }

    static std::vector<std::pair<DWORD, RegZEZUPrincipal>> Parceiros(const BancoSuite& banco)
    {
        // The ascending order carries through to the list of QuantidadeIds. The ids are collected
        // first, then each record is read by its own lookup, and an id whose lookup finds nothing
        // is skipped.
        const auto ids = Inteiros<DWORD>(banco, "SELECT IdParceiro FROM RegZEZUPrincipal ORDER BY IdParceiro");
        std::vector<std::pair<DWORD, RegZEZUPrincipal>> todos;
        for (const DWORD id : ids)
            if (const auto registro = banco.LeRegistro<RegZEZUPrincipal>("WHERE IdParceiro = ?", id))
                todos.emplace_back(id, *registro);
        return todos;
    }

    DWORD selecionado_ = 0;       // the party of the last slot 10
    DWORD gravacao_ = 0;          // the party of the last slot 3
    std::vector<DWORD> ids_;      // the list of the last slot 19
    // Index in ids_ of the next id LeIds will hand out; it stops at the list's size.
    std::size_t proximoId_ = 0;
};

}   // namespace

HRESULT CriaZEZU(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CZEZU>(externo, iid, objeto);
}

}   // namespace qk::suite
