// The business-party client's writing, import, lists, batch and block readers, contacts,
// caches, copies and pass-through methods, against two recording fake servers.
#include "TestSupport.h"
#include "framework/QKCFRT.h"

#include "framework/TextoRelatorio.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/win/Bstr.h"
#include "platform/win/OleAuto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The answer scripted to play a server that cannot be reached, for the tests of which calls try
// again and which do not.
constexpr HRESULT kInacessivel = RPC_S_SERVER_UNAVAILABLE_HR;
constexpr HRESULT kChaveEsgotada = HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);

// Fills a fixed-width field: zeros first, then at most N bytes. A text as long as the field leaves
// no terminator, so such fields must be read with Le and not as C strings.
template <std::size_t N>
void Poe(char (&campo)[N], const char* texto)
{
    std::memset(campo, 0, N);
    std::memcpy(campo, texto, std::min(std::strlen(texto), N));
}

// A currency value (packed records' fields may not be aligned for VarCyFromR8's pointer).
CY CyDoValor(double valor)
{
    // Converts into an aligned local and returns it by value, so the caller's assignment copies it
    // into the packed field.
    CY cy{};
    VarCyFromR8(valor, &cy);
    return cy;
}

// Stops at the first zero or at the end of the field, whichever comes first, so a full field
// without a terminator reads correctly.
template <std::size_t N>
std::string Le(const char (&campo)[N])
{
    return std::string(campo, strnlen(campo, N));
}

// What the fakes hold and answer, and what they were asked and given.
struct Servidores {
    // Slot 7 copies this out, so a test changes the client's mode by changing these settings.
    ConfiguracaoPlanoQK configuracao{};
    std::map<DWORD, RegContaPlano> contas;            // Plano QK slot 4
    std::set<std::string> chavesExistentes;           // Plano QK slot 16 answers S_OK for these
    std::vector<std::string> chavesPedidas;
    std::map<std::string, DWORD> classificacoes;      // Plano QK slot 11
    std::vector<std::string> contasCriadas;           // classification of slots 9 and 21
    DWORD proximaConta = 500;
    std::vector<RegContaPlano> contasGravadas;        // slot 5

    // Calls are noted before their answer is chosen, so failed calls are in it too. Tests clear it
    // to count from a given point.
    std::vector<std::pair<char, int>> ordem;          // every call: ('P' or 'Z', slot)
    std::map<std::pair<char, int>, std::deque<HRESULT>> respostas;   // scripted answers, then S_OK

    // ZEZU writing.
    DWORD idPrincipal = 0xFFFFFFFF;
    RegZEZUPrincipal principal{};
    std::string texto1, texto2;
    RegZEZUPessoaFisica fisica{};
    RegZEZUPessoaRelacionada relacionada{};
    RegZEZUPessoaJuridica juridica{};
    RegZEZU23 registro23{};
    RegZEZU29 registro29{};
    RegZEZUInfoExtras extras{};
    RegZEZUComplemento complemento{};
    std::vector<WORD> taxas;
    std::string textoTaxas;
    DWORD idNovo = 77;                                // slot 7's identifier

    // ZEZU reading (slot 10 and its parts): any id, with these texts; with `eco` the records
    // last written instead.
    std::string textoLido1 = "Obs. do servidor", textoLido2;
    bool eco = false;
    DWORD partesPedidas = 0;

    // Lists.
    std::vector<ItemListaLetraZEZU> itensLetra;
    std::vector<std::string> letrasPedidas;
    std::vector<DWORD> ids;                           // the id list of slots 19 and 20
    // The place slot 20 has reached in ids. Slot 19 sets it back to 0, so a new count restarts the
    // pages.
    std::size_t proximoId = 0;
    std::vector<std::pair<std::string, std::string>> listasPedidas;

    // Batch and blocks.
    std::vector<std::vector<DWORD>> lotesPedidos;
    DWORD ultimoBloco = 1000;

    // Contacts.
    std::map<WORD, RegContatoZEZU> contatos;
    std::map<DWORD, RegContatoZEZU> contatosPorChave;
    std::vector<RegContatoZEZU> contatosGravados;

    // Counts the calls of one slot since ordem was last cleared.
    int Chamadas(char servidor, int slot) const
    {
        return static_cast<int>(std::count(ordem.begin(), ordem.end(), std::make_pair(servidor, slot)));
    }
    // Adds up the slots that change the chart or a party, so a test can ask for "nothing written"
    // with one number. The contact write, slot 24, is not in the sum.
    int Gravacoes() const
    {
        int n = Chamadas('P', 5) + Chamadas('P', 9) + Chamadas('P', 21);
        for (int slot : {3, 4, 5, 6, 7, 8, 21, 30, 33})
            n += Chamadas('Z', slot);
        return n;
    }
    // Replaces what is still queued for the slot. {E_FAIL} makes the next call fail and the ones
    // after it succeed again.
    void Responde(char servidor, int slot, std::vector<HRESULT> lista)
    {
        respostas[{servidor, slot}] = {lista.begin(), lista.end()};
    }
};

// COM's class factory creates the fakes and cannot hand them the fixture, so they reach its data
// through this pointer. It is valid only between SetUp and TearDown.
Servidores* g_servidores = nullptr;

// The common end of the fakes' methods: notes the call, then takes the slot's next scripted
// answer, or S_OK when none is left. With {a, b} queued, three calls give a, b and S_OK.
HRESULT Chamada(char servidor, int slot)
{
    g_servidores->ordem.emplace_back(servidor, slot);
    auto& fila = g_servidores->respostas[{servidor, slot}];
    if (fila.empty())
        return S_OK;
    const HRESULT hr = fila.front();
    fila.pop_front();
    return hr;
}

// The fake chart of accounts. It answers from the maps of Servidores and keeps what it is given.
// The methods that return E_NOTIMPL are not recorded, so a client that began to use one would get
// the failure but leave no trace in ordem.
class PlanoGravacao final : public qk::com::ComObject<PlanoGravacao, IPlanoQK> {
public:
    HRESULT Abre(BlocoAberturaPlano) override { return Chamada('P', 3); }
    HRESULT LeConta(DWORD id, RegContaPlano* conta) override
    {
        // A scripted answer other than S_OK returns before the output is touched, as a failed
        // server call would.
        if (const HRESULT hr = Chamada('P', 4); hr != S_OK)
            return hr;
        const auto achada = g_servidores->contas.find(id);
        // An unknown account is S_FALSE and not an error; the client has to tell this apart from a
        // failed call.
        if (achada == g_servidores->contas.end())
            return S_FALSE;
        *conta = achada->second;
        return S_OK;
    }
    HRESULT GravaConta(const void* bloco) override
    {
        RegContaPlano conta{};
        // The block comes as a bare pointer, so its size is fixed here at 204 bytes. The record
        // starts zeroed, which leaves anything past those bytes at 0.
        std::memcpy(&conta, bloco, 204);
        // Kept before the answer is taken, so a write scripted to fail still shows what was sent.
        g_servidores->contasGravadas.push_back(conta);
        return Chamada('P', 5);
    }
    HRESULT LeConfiguracao(ConfiguracaoPlanoQK* configuracao) override
    {
        *configuracao = g_servidores->configuracao;
        return Chamada('P', 7);
    }
    HRESULT BuscaOuCriaConta(BSTR classificacao, DWORD* id) override { return Cria(9, classificacao, id); }
    HRESULT BuscaConta(BSTR classificacao, DWORD* id) override
    {
        if (const HRESULT hr = Chamada('P', 11); hr != S_OK)
            return hr;
        // The text must match exactly: to have a parent account, a test registers the parent's own
        // classification, such as "1.1.01".
        const auto achada = g_servidores->classificacoes.find(qk::BstrToLatin1(classificacao));
        if (achada == g_servidores->classificacoes.end())
            return S_FALSE;
        *id = achada->second;
        return S_OK;
    }
    HRESULT QuantidadeContas(DWORD*) override { return E_NOTIMPL; }
    HRESULT QuantidadeLista(BSTR, DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT LeLista(DWORD, ItemListaPlano*) override { return E_NOTIMPL; }
    HRESULT LeContaPorChave(BSTR chave, DWORD* id, RegContaPlano*) override
    {
        // Every key asked for is noted, found or not, so a test can check the whole search. The
        // record is never filled: only S_OK or S_FALSE tells whether the key is taken.
        const std::string texto = qk::BstrToLatin1(chave);
        g_servidores->chavesPedidas.push_back(texto);
        if (const HRESULT hr = Chamada('P', 16); hr != S_OK)
            return hr;
        *id = 1;
        return g_servidores->chavesExistentes.count(texto) ? S_OK : S_FALSE;
    }
    HRESULT CriaConta(BSTR classificacao, DWORD* id) override { return Cria(21, classificacao, id); }
    HRESULT Prepara(DWORD, DWORD) override { return Chamada('P', 27); }
    HRESULT LeContaParalela(DWORD, RegContaParalela*) override { return E_NOTIMPL; }
    HRESULT Inicia() override { return Chamada('P', 37); }

private:
    // Shared by slots 9 and 21, which differ here only in the number recorded. proximaConta is not
    // advanced, so two creations in one test both answer 500.
    static HRESULT Cria(int slot, BSTR classificacao, DWORD* id)
    {
        g_servidores->contasCriadas.push_back(qk::BstrToLatin1(classificacao));
        *id = g_servidores->proximaConta;
        return Chamada('P', slot);
    }
};

// Makes a method that ignores its arguments and only records its slot. QK_REPASSE(36, DWORD,
// DWORD) becomes Metodo36(DWORD, DWORD), returning Chamada('Z', 36).
#define QK_REPASSE(n, ...) \
    HRESULT Metodo##n(__VA_ARGS__) override { return Chamada('Z', n); }

// The fake party registry. Write slots store the last record given through Guarda, and the
// matching read slots return it through Eco when eco is on. That lets one test write a party and
// read it back. The other slots answer from lists, or only record the call.
class ZEZUGravacao final : public qk::com::ComObject<ZEZUGravacao, IZEZU> {
public:
    HRESULT GravaPrincipal(DWORD id, const RegZEZUPrincipal* principal, const TextosParceiroZEZU* textos) override
    {
        g_servidores->idPrincipal = id;
        g_servidores->principal = *principal;
        // The texts are converted to strings during the call, because the BSTRs belong to the
        // caller and may be freed afterwards.
        g_servidores->texto1 = qk::BstrToLatin1(textos->Texto1);
        g_servidores->texto2 = qk::BstrToLatin1(textos->Texto2);
        return Chamada('Z', 3);
    }
    HRESULT GravaPessoaJuridica(DWORD, const RegZEZUPessoaJuridica* r) override { return Guarda(4, g_servidores->juridica, r); }
    HRESULT GravaPessoaFisica(DWORD, const RegZEZUPessoaFisica* r) override { return Guarda(5, g_servidores->fisica, r); }
    HRESULT GravaPessoaRelacionada(DWORD, const RegZEZUPessoaRelacionada* r) override
    {
        return Guarda(6, g_servidores->relacionada, r);
    }
    // The only write here that hands an identifier back; the client takes it as the party's code.
    HRESULT GravaComplemento(DWORD, const RegZEZUComplemento* r, DWORD* id) override
    {
        *id = g_servidores->idNovo;
        return Guarda(7, g_servidores->complemento, r);
    }
    HRESULT GravaInfoExtras(DWORD, const RegZEZUInfoExtras* r) override { return Guarda(8, g_servidores->extras, r); }
    HRESULT Abre(BSTR, DWORD, DWORD) override { return Chamada('Z', 9); }
    HRESULT LeParceiro(DWORD id, RegZEZUPrincipal* principal, DWORD partes, TextosParceiroZEZU* textos) override
    {
        // Noted before the scripted answer, so the parts asked for are known even when the read
        // fails.
        g_servidores->partesPedidas = partes;
        if (const HRESULT hr = Chamada('Z', 10); hr != S_OK)
            return hr;
        *principal = RegZEZUPrincipal{};
        if (g_servidores->eco) {
            // As the registry keeps them: the main record, and the marks of the parts written.
            *principal = g_servidores->principal;
            // No texts are returned in this mode, so the lengths stored with the written record
            // are set to 0 to agree with that.
            principal->TamanhoTexto1 = principal->TamanhoTexto2 = 0;
            principal->ChaveTaxas = g_servidores->taxas.empty() ? 0 : 1;
            principal->TemRegistro29 = g_servidores->Chamadas('Z', 30) > 0 ? 1 : 0;
            // These two marks belong to the records that slots 12 and 14 return later, so they are
            // set in the stored copies and not in the main record.
            g_servidores->fisica.IdRelacionada = g_servidores->Chamadas('Z', 6) > 0 ? 1 : 0;
            g_servidores->complemento.TemInfoExtras = g_servidores->Chamadas('Z', 8) > 0 ? 1 : 0;
            return S_OK;
        }
        Poe(principal->Nome, ("PARTE " + std::to_string(id)).c_str());
        // The length goes with the text in Texto1. The BSTR is allocated here and is the caller's
        // to free, by COM's rule for output values.
        principal->TamanhoTexto1 = static_cast<WORD>(g_servidores->textoLido1.size());
        textos->Texto1 = qk::Latin1ToBstr(g_servidores->textoLido1);
        return S_OK;
    }
    HRESULT LePessoaJuridica(DWORD, RegZEZUPessoaJuridica* r) override { return Eco(11, g_servidores->juridica, r); }
    HRESULT LePessoaFisica(DWORD, RegZEZUPessoaFisica* r) override { return Eco(12, g_servidores->fisica, r); }
    HRESULT LePessoaRelacionada(DWORD, RegZEZUPessoaRelacionada* r) override
    {
        return Eco(13, g_servidores->relacionada, r);
    }
    HRESULT LeComplemento(DWORD, RegZEZUComplemento* r) override { return Eco(14, g_servidores->complemento, r); }
    HRESULT LeInfoExtras(DWORD, RegZEZUInfoExtras* r) override { return Eco(15, g_servidores->extras, r); }
    HRESULT QuantidadeListaLetra(BSTR letra, DWORD* quantidade) override
    {
        g_servidores->letrasPedidas.push_back(qk::BstrToLatin1(letra));
        *quantidade = static_cast<DWORD>(g_servidores->itensLetra.size());
        return Chamada('Z', 16);
    }
    HRESULT LeListaLetra(BSTR, DWORD quantidade, ItemListaLetraZEZU* itens) override
    {
        // Copies no more than the list holds, whatever count the client passes.
        std::copy_n(g_servidores->itensLetra.begin(), std::min<std::size_t>(quantidade, g_servidores->itensLetra.size()),
                    itens);
        return Chamada('Z', 17);
    }
    HRESULT LeLote(DWORD quantidade, const DWORD* ids, ItemLoteZEZU* itens, DWORD) override
    {
        // Keeps the whole id array as sent, with its unused places, so a test can check how a
        // short block is padded.
        g_servidores->lotesPedidos.emplace_back(ids, ids + quantidade);
        for (DWORD i = 0; i < quantidade; ++i) {
            // An id of 0 marks an unused place; its item is left as the client passed it.
            if (ids[i] == 0)
                continue;
            Poe(itens[i].Principal.Nome, ("LOTE " + std::to_string(ids[i])).c_str());
            itens[i].Principal.Flags1274 = (ids[i] % 2) ? 0x81 : 0x02;   // odd: natural person
            itens[i].Principal.TamanhoTexto1 = 3;                        // dropped by the client
            Poe(itens[i].PessoaFisica.Texto430, "RG");
            Poe(itens[i].PessoaJuridica.Texto94, "JURIDICA");
        }
        return Chamada('Z', 18);
    }
    // Starts a list: notes the two letters as they reached the server, rewinds the pages and
    // answers the total.
    HRESULT QuantidadeIds(BSTR tipo, BSTR segunda, DWORD* total) override
    {
        g_servidores->listasPedidas.emplace_back(qk::BstrToLatin1(tipo), qk::BstrToLatin1(segunda));
        g_servidores->proximoId = 0;
        *total = static_cast<DWORD>(g_servidores->ids.size());
        return Chamada('Z', 19);
    }
    HRESULT LeIds(DWORD pagina, DWORD* ids) override
    {
        // Fills the whole page and puts 0 after the last id. Five ids in pages of 2 come as 11,
        // 12, then 13, 14, then 15, 0.
        for (DWORD i = 0; i < pagina; ++i) {
            const std::size_t n = g_servidores->proximoId++;
            ids[i] = n < g_servidores->ids.size() ? g_servidores->ids[n] : 0;
        }
        return Chamada('Z', 20);
    }
    HRESULT GravaRegistro23(DWORD, const RegZEZU23* r) override { return Guarda(21, g_servidores->registro23, r); }
    HRESULT LeRegistro23(DWORD, RegZEZU23* r) override { return Eco(23, g_servidores->registro23, r); }
    HRESULT GravaContato(WORD, const RegContatoZEZU* contato, DWORD) override
    {
        g_servidores->contatosGravados.push_back(*contato);
        return Chamada('Z', 24);
    }
    HRESULT LeContato(WORD indice, RegContatoZEZU* contato) override
    {
        // Answers before the record is written, so a scripted S_FALSE leaves the caller's contact
        // unfilled.
        if (const HRESULT hr = Chamada('Z', 25); hr != S_OK)
            return hr;
        *contato = g_servidores->contatos[indice];
        return S_OK;
    }
    HRESULT LeContatoPorChave(DWORD chave, DWORD, DWORD, RegContatoZEZU* contato) override
    {
        if (const HRESULT hr = Chamada('Z', 26); hr != S_OK)
            return hr;
        *contato = g_servidores->contatosPorChave[chave];
        return S_OK;
    }
    HRESULT QuantidadeContatos(WORD* quantidade) override
    {
        *quantidade = static_cast<WORD>(g_servidores->contatos.size());
        return Chamada('Z', 27);
    }
    HRESULT LeContatos(WORD quantidade, RegContatoZEZU* contatos) override
    {
        // Reads the contacts by index from 0, so a test must number them without gaps.
        for (WORD i = 0; i < quantidade; ++i)
            contatos[i] = g_servidores->contatos[i];
        return Chamada('Z', 28);
    }
    HRESULT LeRegistro29(DWORD, RegZEZU29* r) override { return Eco(29, g_servidores->registro29, r); }
    HRESULT GravaRegistro29(DWORD, const RegZEZU29* r) override { return Guarda(30, g_servidores->registro29, r); }
    HRESULT LeTaxas(DWORD, RegZEZUTaxas* taxas) override
    {
        // Without eco the rates are left as the client passed them, and only the call is recorded.
        if (g_servidores->eco) {
            std::copy(g_servidores->taxas.begin(), g_servidores->taxas.end(), taxas->Centesimos);
            Poe(taxas->Texto, g_servidores->textoTaxas.c_str());
        }
        return Chamada('Z', 32);
    }
    HRESULT GravaTaxas(DWORD, WORD t1, WORD t2, WORD t3, WORD t4, WORD t5, const char* texto) override
    {
        // The five separate arguments are kept as one list, in order, so a test can compare them
        // all at once.
        g_servidores->taxas = {t1, t2, t3, t4, t5};
        g_servidores->textoTaxas = texto;
        return Chamada('Z', 33);
    }
    QK_REPASSE(35, BlocoZEZU<2368>)
    QK_REPASSE(36, DWORD, DWORD)
    QK_REPASSE(37, DWORD)
    QK_REPASSE(38, DWORD)
    QK_REPASSE(39, DWORD, DWORD)
    HRESULT LeInfoExtrasPorChave(DWORD chave, _Reg_InfoExtras_PS* registro) override
    {
        // The text carries the key, which lets a cache test see that the answer belongs to the key
        // it asked for.
        Poe(registro->Texto, ("EXTRA " + std::to_string(chave)).c_str());
        return Chamada('Z', 40);
    }
    QK_REPASSE(41, DWORD, WORD, DWORD)
    QK_REPASSE(42, DWORD, WORD, DWORD)
    QK_REPASSE(43, DWORD, WORD, DWORD)
    QK_REPASSE(44, DWORD, WORD, DWORD)
    QK_REPASSE(46, BlocoZEZU<256>, DWORD)
    QK_REPASSE(47, BlocoZEZU<516>)
    QK_REPASSE(51, DWORD, WORD, DWORD)
    QK_REPASSE(52, DWORD, WORD, DWORD)
    QK_REPASSE(53, DWORD, DWORD, DWORD)
    QK_REPASSE(54, DWORD, DWORD)
    QK_REPASSE(55, DWORD, BlocoZEZU<32>, DWORD)
    QK_REPASSE(56, DWORD, DWORD)
    QK_REPASSE(57, DWORD, DWORD, DWORD, DWORD)
    QK_REPASSE(58, DWORD, DWORD)
    QK_REPASSE(59, DWORD, BlocoZEZU<384>, DWORD, DWORD)
    HRESULT LeContatoCadastro(DWORD chave, _REG_DF_ZEZU_CONTATOPS* contato) override
    {
        Poe(contato->Nome, ("CONTATO " + std::to_string(chave)).c_str());
        return Chamada('Z', 60);
    }
    QK_REPASSE(62, DWORD, DWORD)
    QK_REPASSE(63, BlocoZEZU<174>, DWORD)
    QK_REPASSE(64, DWORD, DWORD)
    QK_REPASSE(65, DWORD, DWORD, DWORD)
    QK_REPASSE(67, BlocoZEZU<458>, DWORD, DWORD)
    QK_REPASSE(68, BlocoZEZU<458>, DWORD, DWORD)
    QK_REPASSE(69, BlocoZEZU<458>, DWORD, DWORD)
    QK_REPASSE(70, WORD, BlocoZEZU<74>, DWORD)
    QK_REPASSE(71, BlocoZEZU<108>, DWORD)
    QK_REPASSE(72, DWORD, BlocoZEZU<458>, DWORD)
    QK_REPASSE(73, DWORD, DWORD, DWORD)
    HRESULT IniciaBlocos() override { return Chamada('Z', 75); }
    HRESULT TerminaBlocos() override { return Chamada('Z', 76); }
    // Gives at most 200 records, from n to n + 199, and fewer near the end. With a last record of
    // 250, asking for 205 gives 205 to 250. Asking for 300 sets *ultimo to 250, below n, and the
    // loop writes nothing.
    HRESULT LeBlocos(DWORD n, RegBlocoZEZU* registros, DWORD* ultimo) override
    {
        // Record k holds its number in its first four bytes.
        *ultimo = std::min<DWORD>(g_servidores->ultimoBloco, n + 199);
        for (DWORD k = n; k <= *ultimo; ++k)
            std::memcpy(registros[k - n].Dados, &k, sizeof k);
        return Chamada('Z', 77);
    }

private:
    // Returns the stored record when eco is on; otherwise the destination stays as the client
    // prepared it and only the call counts.
    template <class Registro>
    static HRESULT Eco(int slot, const Registro& escrito, Registro* destino)
    {
        if (g_servidores->eco)
            *destino = escrito;
        return Chamada('Z', slot);
    }
    // Stores the record before the answer is taken, so it is kept even for a write scripted to
    // fail. Only the last record of each kind remains.
    template <class Registro>
    static HRESULT Guarda(int slot, Registro& destino, const Registro* origem)
    {
        destino = *origem;
        return Chamada('Z', slot);
    }
};

#undef QK_REPASSE

// Connects a real client to the two fakes: they are registered under the class ids the client
// creates, and they share this fixture's Servidores. Pauses are collected instead of waited for,
// and event log entries are dropped. The default settings are those of registry mode, 'S', with
// one classification for clients and another for the other kinds.
class QKCFRTGravaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the classes are registered, because any fake created afterwards uses the
        // pointer on its first call.
        g_servidores = &servidores;
        qk::com::RegisterBuiltInClass(CLSID_PlanoQK, &qk::com::CreateInstanceOf<PlanoGravacao>);
        qk::com::RegisterBuiltInClass(CLSID_ZEZU, &qk::com::CreateInstanceOf<ZEZUGravacao>);
        // A retry's waits are only noted, so the tests run at full speed and can check how long
        // the client would have paused.
        qk::platform::SetSleepHook([this](DWORD ms) { pausas.push_back(ms); });
        qk::platform::SetEventLogHook([](const std::string&, WORD, DWORD, const std::string&) {});
        servidores.configuracao.ModoCadastro = 'S';
        Poe(servidores.configuracao.ClassificacaoClientes, "1.1.01");
        Poe(servidores.configuracao.ClassificacaoOutros, "2.1.01");
    }
    // The classes are unregistered first, so that no new fake can be created once the pointer is
    // null.
    void TearDown() override
    {
        qk::com::UnregisterBuiltInClass(CLSID_PlanoQK);
        qk::com::UnregisterBuiltInClass(CLSID_ZEZU);
        g_servidores = nullptr;
    }

    void Abre(CQKCFRT& cliente)
    {
        ASSERT_EQ(cliente.Abre("EMPRESA", 3, 9), S_OK);
        // Forgets the calls made by opening, so that the counts in a test start at its own first
        // action.
        servidores.ordem.clear();
    }

    // A party that writing accepts: an existing legal-entity client of registry mode.
    static RegistroZEZUCompleto Valido()
    {
        RegistroZEZUCompleto completo{};
        RegistroZEZU& r = completo.Registro;
        // A code other than 0 means an existing party. Tests of new parties set it back to 0.
        r.Codigo = 42;
        Poe(r.Nome, "ACME LTDA");
        Poe(r.ChaveCurta, "ACME");
        Poe(r.Classificacao, "1.1.01.0007");
        // Copied without a terminator; the zeroed record supplies the rest. An empty complement
        // would be refused, so the valid party needs some text here.
        std::memcpy(r.Complemento, "SALA 1", 6);
        r.Tipo = 'C';
        r.Situacao = 'A';
        r.Pessoa = 'J';
        return completo;
    }

    Servidores servidores;
    qk::test::HookGuard hooks;
    std::vector<DWORD> pausas;
};

// ---- Writing: validations -------------------------------------------------------------------

TEST_F(QKCFRTGravaTest, ValidationsAnswerInTheirOrderBeforeAnyWrite)
{
    // One broken rule, or several, and the answer expected for it. The descriptions name the rule
    // that must win.
    struct Caso {
        const char* descricao;
        char modo;          // byte 721 of the chart settings
        char usaChave;      // byte 291
        bool abre;
        std::function<void(RegistroZEZU&)> prepara;
        HRESULT resultado;
    };
    // Breaks the kind letter, which is checked late, on top of whatever else the case breaks.
    // Getting the other rule's answer, and not 0x000405FC, then proves which check comes first.
    const auto semTipo = [](RegistroZEZU& r) { r.Tipo = 'x'; };
    const Caso casos[] = {
        {"classification required by the chart", 'N', 0, true,
         [](RegistroZEZU& r) { Poe(r.Classificacao, ""); r.Tipo = 'x'; }, static_cast<HRESULT>(0x8004077A)},
        {"short key required by the chart", 'S', 'S', true,
         [](RegistroZEZU& r) { Poe(r.ChaveCurta, ""); r.Tipo = 'x'; }, static_cast<HRESULT>(0x8004077A)},
        {"short key required (lower case)", 'S', 's', true, [](RegistroZEZU& r) { Poe(r.ChaveCurta, ""); },
         static_cast<HRESULT>(0x8004077A)},
        {"not open", 'S', 0, false, semTipo, static_cast<HRESULT>(0x80043FED)},
        {"no code, no key, no classification", 'S', 0, true,
         [](RegistroZEZU& r) {
             // The complement is emptied too, and alone that would answer 0x000405FE. Getting
             // 0x00040601 shows that the missing identity is noticed first.
             r.Codigo = 0;
             Poe(r.ChaveCurta, "");
             Poe(r.Classificacao, "");
             std::memset(r.Complemento, 0, sizeof r.Complemento);
         },
         0x00040601},
        {"complement text empty", 'S', 0, true,
         [](RegistroZEZU& r) { std::memset(r.Complemento, 0, sizeof r.Complemento); r.Tipo = 'x'; }, 0x000405FE},
        {"account not in the chart", 'C', 0, true, [](RegistroZEZU& r) { r.Codigo = 999; r.Tipo = 'x'; },
         0x000405E0},
        {"new party with a registry id", 'S', 0, true,
         [](RegistroZEZU& r) { r.Codigo = 0; r.IdRegistro = 5; r.Tipo = 'x'; }, 0x00040600},
        {"new party without a name", 'S', 0, true, [](RegistroZEZU& r) { r.Codigo = 0; Poe(r.Nome, ""); r.Tipo = 'x'; },
         0x00040601},
        {"new party without a classification", 'S', 0, true,
         [](RegistroZEZU& r) { r.Codigo = 0; Poe(r.Classificacao, ""); }, 0x00040601},
        {"kind letter", 'S', 0, true, [](RegistroZEZU& r) { r.Tipo = 'x'; r.Pessoa = '?'; }, 0x000405FC},
        {"blank kind letter", 'S', 0, true, [](RegistroZEZU& r) { r.Tipo = ' '; }, 0x000405FC},
        {"person letter", 'S', 0, true, [](RegistroZEZU& r) { r.Pessoa = 'X'; }, 0x000405FD},
        {"lower-case letters are good", 'S', 0, true, [](RegistroZEZU& r) { r.Tipo = 'd'; r.Pessoa = 'f'; }, S_OK},
        {"valid", 'S', 0, true, [](RegistroZEZU&) {}, S_OK},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        servidores.configuracao.ModoCadastro = caso.modo;
        servidores.configuracao.UsaChaveCurta = caso.usaChave;
        CQKCFRT cliente;
        if (caso.abre)
            Abre(cliente);
        // Drops the calls of the case before, which a client that is never opened would otherwise
        // inherit.
        servidores.ordem.clear();
        RegistroZEZUCompleto completo = Valido();
        caso.prepara(completo.Registro);
        CQKCFRTDados dados(completo);
        EXPECT_EQ(cliente.Grava(dados), caso.resultado);
        // Both sides are checked: a refused party must reach no write slot, and an accepted one
        // must reach at least one.
        if (caso.resultado != S_OK) {
            EXPECT_EQ(servidores.Gravacoes(), 0) << "nothing is written";
        } else {
            EXPECT_GT(servidores.Gravacoes(), 0);
        }
    }
}

TEST_F(QKCFRTGravaTest, AnExistingPartyOfTheCacheLeavesItWhenWritten)
{
    CQKCFRT cliente;
    Abre(cliente);
    // The cache must be switched on first: without it the read below would leave no entry to
    // remove.
    cliente.ConfiguraCache(1, 10);
    RegistroZEZUCompleto lido{};
    lido.Registro.Codigo = 42;
    ASSERT_EQ(cliente.Le(&lido, 0), S_OK);
    ASSERT_EQ(cliente.EntradasCache(), 1u);
    CQKCFRTDados dados(Valido());
    EXPECT_EQ(cliente.Grava(dados), S_OK);
    // If the entry stayed, a later read of code 42 would give the data from before the write.
    EXPECT_EQ(cliente.EntradasCache(), 0u);
}

// ---- Writing: the records sent ----------------------------------------------------------------

TEST_F(QKCFRTGravaTest, RegistryModeWritesEveryRecordFromTheParty)
{
    // One party with a value in many fields, so that each record sent can be checked against its
    // source. Supplier, inactive and legal entity are chosen because they set flag bits unlike
    // those of the default party.
    CQKCFRT cliente;
    Abre(cliente);
    RegistroZEZUCompleto completo = Valido();
    RegistroZEZU& r = completo.Registro;
    r.Tipo = 'F';
    r.Situacao = 'I';
    r.Letra1323 = 'S';
    r.Letra1327 = 's';
    r.Letra1330 = 'A';
    r.Marca1334 = 1;
    r.Marca1351 = 1;
    Poe(r.Texto1100, "TEXTO DE TRINTA E DOIS CARACTERE");   // 32: the server's field has 30
    Poe(r.Texto228, "ENDERECO");
    // Amounts go to the server as whole hundredths: 12.5 as 1250, and 0.01 as 1, the smallest that
    // is not lost.
    r.ValorCentesimos[0] = CyDoValor(12.5);
    r.ValorCentesimos5 = CyDoValor(0.01);
    r.Campo3524 = 'S';
    // Only the second rate is set, so a shift in the order of the five arguments would show.
    r.Taxas[1] = CyDoValor(3.25);
    Poe(r.TextoTaxas, "TAXA");
    Poe(r.Cep, "01.310-100");
    r.Pontuacao = 'S';
    r.Campo2584 = 0x2584;
    r.Campo2600 = 0x2600;
    r.Dia1362 = 0;
    r.Campo3362 = 'L';
    std::memcpy(r.InfoExtras, "MAIS", 4);
    CQKCFRTDados dados(completo);
    dados.m_Texto1 = "primeiro";
    dados.m_Texto2 = "segundo";

    ASSERT_EQ(cliente.Grava(dados), S_OK);

    // The order is part of what is checked. The complement goes last, and the identifier it
    // returns becomes the party's code.
    const std::vector<std::pair<char, int>> ordem = {{'Z', 33}, {'Z', 3}, {'Z', 21}, {'Z', 4},
                                                     {'Z', 30}, {'Z', 8}, {'Z', 7}};
    EXPECT_EQ(servidores.ordem, ordem) << "rates, main, record 23, legal entity, record 29, extras, complement";
    const RegZEZUPrincipal& p = servidores.principal;
    EXPECT_EQ(servidores.idPrincipal, 42u) << "the code is the registry id";
    EXPECT_EQ(p.Flags1274, 0x02 | 0x40) << "supplier, inactive, legal entity";
    EXPECT_EQ(p.Flags1275, 0x01 | 0x08);
    EXPECT_EQ(p.Flags1282, 0x01 | 0x10 | 0x80);
    EXPECT_EQ(Le(p.Nome), "ACME LTDA");
    EXPECT_EQ(Le(p.Texto1036), "TEXTO DE TRINTA E DOIS CARACTE") << "cut to the server's field";
    EXPECT_EQ(Le(p.Texto228), "ENDERECO");
    EXPECT_EQ(std::string(p.ChaveCurta, 4), "ACME");
    EXPECT_EQ(p.Centesimos[0], 1250);
    EXPECT_EQ(p.Centesimos216, 1);
    EXPECT_EQ(servidores.texto1, "primeiro");
    EXPECT_EQ(servidores.texto2, "segundo");
    // The length sent is that of "primeiro", 8 characters without a terminator.
    EXPECT_EQ(p.TamanhoTexto1, 8);
    EXPECT_EQ(servidores.taxas, (std::vector<WORD>{0, 325, 0, 0, 0}));
    EXPECT_EQ(servidores.textoTaxas, "TAXA");
    EXPECT_EQ(servidores.registro23.Letra30, 'L');
    EXPECT_EQ(std::string(servidores.extras.Texto, 4), "MAIS");
    // The code is sent as a number, so "01.310-100" loses its leading zero and its punctuation.
    // The flag below records that the text was punctuated, so a read can build it again.
    EXPECT_EQ(servidores.complemento.Cep, 1310100u);
    EXPECT_EQ(servidores.complemento.Flags402, ZEZU_COMPLEMENTO_PONTUADO);
    EXPECT_EQ(servidores.complemento.Campo4, 0x2584u);
    EXPECT_EQ(servidores.complemento.Campo0, 0u) << "only with the write option";
    EXPECT_EQ(std::string(servidores.complemento.Texto56, 6), "SALA 1");
    // The client writes the new code back into the caller's object: it went in as 42 and comes out
    // as 77.
    EXPECT_EQ(dados.m_Registro.Registro.Codigo, 77u) << "the identifier the complement's write returns";

    // With the option on, Campo2600 is sent in Campo0, which stayed 0 in the first write.
    cliente.OpcaoGravacao(1);
    // Built again from the untouched party, since the first object now holds the code 77.
    CQKCFRTDados outra(completo);
    ASSERT_EQ(cliente.Grava(outra), S_OK);
    EXPECT_EQ(servidores.complemento.Campo0, 0x2600u);
}

TEST_F(QKCFRTGravaTest, NaturalPersonWritesTheMaritalStatusLetterAndTheRelatedPersonWhenMarried)
{
    struct Caso {
        const char* estado;
        char letra;
        bool relacionada;
    };
    // The letter is not always the word's initial: "Separado" gives 'X' and "Convivente" gives
    // 'Z'. An empty status is accepted and sent as a zero byte. Of these, only "Casado" causes a
    // record of the related person.
    const Caso casos[] = {
        {"Casado", 'C', true},   {"Solteiro", 'S', false},  {"Divorciado", 'D', false},
        {"Viúvo", 'V', false},   {"Separado", 'X', false},  {"Convivente", 'Z', false},
        {"", '\0', false},
    };
    CQKCFRT cliente;
    Abre(cliente);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.estado);
        // One client serves all the cases, so the calls are cleared for the counts to belong to
        // this case alone.
        servidores.ordem.clear();
        servidores.relacionada = RegZEZUPessoaRelacionada{};
        RegistroZEZUCompleto completo = Valido();
        completo.Registro.Pessoa = 'F';
        Poe(completo.Registro.EstadoCivil, caso.estado);
        Poe(completo.Registro.DocumentoRelacionado, "123.456.789-01");
        Poe(completo.Registro.Texto1266, "RG 99");
        completo.Registro.Campo2150 = 0xBEEF;
        CQKCFRTDados dados(completo);
        ASSERT_EQ(cliente.Grava(dados), S_OK);
        EXPECT_EQ(servidores.fisica.EstadoCivil, caso.letra);
        EXPECT_EQ(Le(servidores.fisica.Texto430), "RG 99");
        EXPECT_EQ(servidores.Chamadas('Z', 4), 0) << "no legal-entity record";
        EXPECT_EQ(servidores.Chamadas('Z', 6), caso.relacionada ? 1 : 0);
        if (caso.relacionada) {
            // Six packed bytes hold up to 12 digits, and the thirteenth place is for the
            // terminator. The 11 digits of the document must come back without punctuation.
            char digitos[13] = {};
            QKUnpackDigits(digitos, servidores.relacionada.Documento, 6);
            EXPECT_STREQ(digitos, "12345678901");
            // The field lies after the packed document, so a wrong packed length would shift or
            // overwrite it.
            EXPECT_EQ(servidores.relacionada.Campo158, 0xBEEF) << "the fields after the packed digits";
        }
    }
}

TEST_F(QKCFRTGravaTest, APartyWrittenReadsBackTheSame)
{
    CQKCFRT cliente;
    Abre(cliente);
    // Campo2600 is sent only with this option, and it is among the fields compared at the end.
    cliente.OpcaoGravacao(1);
    RegistroZEZUCompleto completo = Valido();
    RegistroZEZU& r = completo.Registro;
    r.Pessoa = 'F';
    r.Tipo = 'T';
    r.Letra1323 = r.Letra1325 = r.Letra1326 = r.Letra1327 = 'N';
    // One letter differs from its neighbours, so two flags swapped on the way would change
    // "NSNNPS".
    r.Letra1325 = 'S';
    r.Letra1330 = 'P';
    r.Letra1331 = 'S';
    r.Marca1333 = 1;
    std::memcpy(r.Campo32, "CAMPO 32 BYTES16", 16);
    Poe(r.Texto228, "RUA DO TESTE 228");
    Poe(r.Texto1100, "TEXTO 1100");
    std::memcpy(r.Texto1132, "IMPRESSO 1132", 13);
    Poe(r.Documento, "111.444.777-35");
    std::memcpy(r.Campo3538, "FECHAMENTO12", 12);
    r.Campo100 = 0x100;
    r.Campo104 = 0x104;
    r.ValorCentesimos[0] = CyDoValor(12.5);
    // 655.35 is 65535 hundredths, the largest value 16 unsigned bits can hold, so a signed reading
    // would come back negative.
    r.ValorCentesimos5 = CyDoValor(655.35);
    r.Campo1328[0] = 'S';
    r.Campo3524 = 'S';
    r.Taxas[4] = CyDoValor(1.25);
    Poe(r.TextoTaxas, "TX");
    Poe(r.Texto1632, "NOME DO PAI");
    std::memcpy(r.Campo1964, "TRINTA BYTES DE CAMPO 1964 ...", 30);
    // Married, so that the related person's record is written and its fields take part in the
    // comparison.
    Poe(r.EstadoCivil, "Casado");
    r.Dia2146 = 28856 + 400;
    Poe(r.Texto2160, "CONJUGE");
    Poe(r.DocumentoRelacionado, "123.456.789-01");
    r.Dia2604 = 28856 + 1;
    Poe(r.Texto2736, "COMPLEMENTO 2736");
    Poe(r.Cep, "01.310-100");
    r.Pontuacao = 'S';
    r.Campo2600 = 0x2600;
    r.Valor3332 = CyDoValor(2.5);
    std::memcpy(r.Campo3356, "T356", 4);
    std::memcpy(r.Campo3366, "DEZESSEIS BYTES!", 16);
    std::memcpy(r.InfoExtras, "INFORMACAO", 10);
    CQKCFRTDados dados(completo);
    ASSERT_EQ(cliente.Grava(dados), S_OK);
    // Copied after the write, so it has the code the server returned and not the 42 that was sent.
    RegistroZEZU escrito = dados.m_Registro.Registro;

    // From here the fake returns the records just written instead of its fixed texts, so the read
    // goes through the client's opposite conversions.
    servidores.eco = true;
    RegistroZEZUCompleto lido{};
    lido.Registro.Codigo = escrito.Codigo;
    ASSERT_EQ(cliente.Le(&lido, 0), S_OK);
    const RegistroZEZU& v = lido.Registro;
    EXPECT_EQ(v.Codigo, 77u);
    EXPECT_EQ(v.Tipo, 'T');
    EXPECT_EQ(v.Situacao, 'A');
    EXPECT_EQ(v.Pessoa, 'F');
    EXPECT_EQ(std::string({v.Letra1323, v.Letra1325, v.Letra1326, v.Letra1327, v.Letra1330, v.Letra1331}), "NSNNPS");
    EXPECT_EQ(v.Marca1333, 1);
    EXPECT_EQ(v.Marca1332, 0);
    struct Campo {
        const char* nome;
        std::size_t posicao;
        std::size_t largura;
    };
    // Compares chosen byte ranges, not whole records. A range may cover several values: the 8
    // bytes from Campo100 take in Campo104 as well, ValorCentesimos is four currency values and
    // Taxas is five.
    const Campo campos[] = {
        {"Campo32", offsetof(RegistroZEZU, Campo32), 16},
        {"Texto228", offsetof(RegistroZEZU, Texto228), 252},
        {"Nome", offsetof(RegistroZEZU, Nome), 52},
        {"Texto1100", offsetof(RegistroZEZU, Texto1100), 32},
        {"Texto1132", offsetof(RegistroZEZU, Texto1132), 52},
        {"Documento", offsetof(RegistroZEZU, Documento), 20},
        {"ChaveCurta", offsetof(RegistroZEZU, ChaveCurta), 11},
        {"Campo3538", offsetof(RegistroZEZU, Campo3538), 12},
        {"Campo100", offsetof(RegistroZEZU, Campo100), 8},
        {"ValorCentesimos", offsetof(RegistroZEZU, ValorCentesimos), 32},
        {"ValorCentesimos5", offsetof(RegistroZEZU, ValorCentesimos5), 8},
        {"Taxas", offsetof(RegistroZEZU, Taxas), 40},
        {"TextoTaxas", offsetof(RegistroZEZU, TextoTaxas), 8},
        {"Texto1632", offsetof(RegistroZEZU, Texto1632), 102},
        {"Campo1964", offsetof(RegistroZEZU, Campo1964), 30},
        {"EstadoCivil", offsetof(RegistroZEZU, EstadoCivil), 20},
        {"Dia2146", offsetof(RegistroZEZU, Dia2146), 4},
        {"Texto2160", offsetof(RegistroZEZU, Texto2160), 52},
        {"DocumentoRelacionado", offsetof(RegistroZEZU, DocumentoRelacionado), 16},
        {"Dia2604", offsetof(RegistroZEZU, Dia2604), 4},
        {"Complemento", offsetof(RegistroZEZU, Complemento), 42},
        {"Texto2736", offsetof(RegistroZEZU, Texto2736), 42},
        {"Cep", offsetof(RegistroZEZU, Cep), 18},
        {"Campo2600", offsetof(RegistroZEZU, Campo2600), 4},
        {"Valor3332", offsetof(RegistroZEZU, Valor3332), 8},
        {"Campo3356", offsetof(RegistroZEZU, Campo3356), 4},
        {"Campo3366", offsetof(RegistroZEZU, Campo3366), 16},
        {"InfoExtras", offsetof(RegistroZEZU, InfoExtras), 252},
    };
    const auto* a = reinterpret_cast<const BYTE*>(&escrito);
    const auto* b = reinterpret_cast<const BYTE*>(&v);
    // The whole width is compared, so the bytes after each text must also come back as they were.
    // The field's name is printed because the ranges are only offsets.
    for (const Campo& campo : campos)
        EXPECT_EQ(std::memcmp(a + campo.posicao, b + campo.posicao, campo.largura), 0) << campo.nome;
}

TEST_F(QKCFRTGravaTest, ChartModeCreatesTheAccountUnderItsParent)
{
    struct Caso {
        const char* descricao;
        char tipoPai;       // 0: no parent account
        int slotCriacao;
        char tipoNovo;
    };
    // The parent of "1.1.01.0007" is looked up as "1.1.01", without the last level. A parent of
    // type 'G' or 'A' leads to slot 21 and a new account of type 'S'. Any other type here, or no
    // parent, leads to slot 9 and type 'A'.
    const Caso casos[] = {
        {"parent 'G'", 'G', 21, 'S'},
        {"parent 'A'", 'A', 21, 'S'},
        {"parent 'T'", 'T', 9, 'A'},
        {"no parent", 0, 9, 'A'},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        // Assigned in place, so the fakes' global pointer stays valid. This also wipes the
        // settings made in SetUp, which is why the mode is set again below.
        servidores = Servidores{};
        servidores.configuracao.ModoCadastro = 'C';
        if (caso.tipoPai) {
            servidores.classificacoes["1.1.01"] = 3;
            servidores.contas[3].Tipo = caso.tipoPai;
        }
        CQKCFRT cliente;
        Abre(cliente);
        RegistroZEZUCompleto completo = Valido();
        // A code of 0 makes the party new; with 42 the client would look for that account instead
        // of creating one.
        completo.Registro.Codigo = 0;
        completo.Registro.Tipo = 'R';
        completo.Registro.Campo1335[1] = 'Q';
        CQKCFRTDados dados(completo);
        ASSERT_EQ(cliente.Grava(dados), S_OK);
        EXPECT_EQ(servidores.Chamadas('P', caso.slotCriacao), 1);
        EXPECT_EQ(servidores.contasCriadas, std::vector<std::string>{"1.1.01.0007"});
        ASSERT_EQ(servidores.contasGravadas.size(), 1u);
        const RegContaPlano& conta = servidores.contasGravadas[0];
        EXPECT_EQ(conta.Id, 500u);
        EXPECT_EQ(conta.Tipo, caso.tipoNovo);
        EXPECT_EQ(conta.Campo111, 'Q');
        EXPECT_EQ(Le(conta.Descricao), "ACME LTDA");
        EXPECT_EQ(Le(conta.Classificacao), "1.1.01.0007");
        // The first letter is byte 164 of the account, so the 'S' at index 5 is byte 169 and the
        // one at index 7 is byte 171.
        EXPECT_EQ(std::string(conta.Indicadores, 11), "NNNNNSNSNNN") << "representative (169) and the others' group (171)";
        EXPECT_EQ(dados.m_Registro.Registro.Codigo, 500u) << "the new account is the party's code";
    }
}

TEST_F(QKCFRTGravaTest, ChartModeKeepsTheLettersOfAnExistingAccount)
{
    servidores.configuracao.ModoCadastro = 'C';
    RegContaPlano& conta = servidores.contas[42];
    conta.Id = 42;
    conta.Tipo = 'A';
    // Starts with 'S' at indexes 3 and 10, letters this party does not ask for, to see whether
    // they survive the write.
    std::memcpy(conta.Indicadores, "NNNSNNNNNNS", 11);
    CQKCFRT cliente;
    Abre(cliente);
    CQKCFRTDados dados(Valido());
    ASSERT_EQ(cliente.Grava(dados), S_OK);
    // Code 42 is found in the chart, so the account is only updated: it is saved once through slot
    // 5 and none is created.
    EXPECT_TRUE(servidores.contasCriadas.empty());
    ASSERT_EQ(servidores.contasGravadas.size(), 1u);
    EXPECT_EQ(std::string(servidores.contasGravadas[0].Indicadores, 11), "NNSSNNSNNNS")
        << "client (166) and the clients' group (170) added to the account's own";
    EXPECT_EQ(dados.m_Registro.Registro.Codigo, 42u);
}

TEST_F(QKCFRTGravaTest, AFailedWriteReleasesTheServersAndIsReturned)
{
    CQKCFRT cliente;
    Abre(cliente);
    // The failure comes at the main record, in the middle of the sequence, so there are later
    // writes that must not happen.
    servidores.Responde('Z', 3, {E_ACCESSDENIED});
    CQKCFRTDados dados(Valido());
    EXPECT_EQ(cliente.Grava(dados), E_ACCESSDENIED);
    EXPECT_EQ(cliente.ServidorCadastro(), nullptr);
    EXPECT_EQ(cliente.ServidorPlano(), nullptr);
    EXPECT_EQ(servidores.Chamadas('Z', 7), 0);
    CQKCFRTDados outra(Valido());
    // With both servers released the client counts as not open, and it must be opened again before
    // another write.
    EXPECT_EQ(cliente.Grava(outra), static_cast<HRESULT>(0x80043FED));
}

TEST_F(QKCFRTGravaTest, WriteThroughReadsTheServersTextsFirstAndGivesBackTheRecord)
{
    CQKCFRT cliente;
    Abre(cliente);
    RegistroZEZUCompleto completo = Valido();
    // A value in the part after the record itself, to show that writing changes the code but
    // leaves this alone.
    completo.Trailer = 0xABCD;
    ASSERT_EQ(cliente.GravaRegistro(&completo), S_OK);
    EXPECT_EQ(servidores.partesPedidas, 0xFFFFFFFFu) << "every part, read again";
    // The caller's plain record brings no texts of its own, so the ones just read are sent back.
    // Without the read first, the write would replace them with empty ones.
    EXPECT_EQ(servidores.texto1, "Obs. do servidor");
    EXPECT_EQ(Le(servidores.principal.Nome), "ACME LTDA") << "the caller's record, not the one read";
    EXPECT_EQ(completo.Registro.Codigo, 77u);
    EXPECT_EQ(completo.Trailer, 0xABCD);

    // A new party is not read.
    servidores.ordem.clear();
    RegistroZEZUCompleto novo = Valido();
    // With a code of 0 there is nothing on the server to read, so slot 10 must not be called.
    novo.Registro.Codigo = 0;
    ASSERT_EQ(cliente.GravaRegistro(&novo), S_OK);
    EXPECT_EQ(servidores.Chamadas('Z', 10), 0);
    EXPECT_EQ(novo.Registro.Codigo, 77u);

    // A failed read is the result, and nothing is written.
    servidores.ordem.clear();
    servidores.Responde('Z', 10, {E_FAIL});
    RegistroZEZUCompleto falho = Valido();
    EXPECT_EQ(cliente.GravaRegistro(&falho), E_FAIL);
    // Going on after the failed read would write the party without the texts the server holds, so
    // the client has to stop here.
    EXPECT_EQ(servidores.Gravacoes(), 0);
}

// ---- Import -------------------------------------------------------------------------------------

BlocoImportacaoZEZU Bloco(const char* chave, char tipo)
{
    // Starts zeroed, so the texts copied below without a terminator end at the first unused byte.
    // Callers choose the key and the kind; the rest is the same natural person each time.
    BlocoImportacaoZEZU bloco{};
    std::memcpy(bloco.Nome, "IMPORTADA S/A", 13);
    std::memcpy(bloco.ChaveCurta, chave, std::strlen(chave));
    std::memcpy(bloco.Campo96, "RUA DAS FLORES 10", 17);
    // Only the nine base digits of the CPF are packed. The two check digits come from another
    // field of the block, or are computed when that field is 0.
    QKPackDigits("111444777", bloco.Documento, 6);
    bloco.Pessoa = 'F';
    bloco.Tipo = tipo;
    // 0x0D is 0x01 + 0x04 + 0x08, the three bits the next test expects in Flags1275.
    bloco.Flags203 = 0x0D;
    bloco.Campo206 = 7;
    return bloco;
}

TEST_F(QKCFRTGravaTest, ImportBuildsANewPartyWithAFreeShortKey)
{
    // The key and its first replacement are both taken, so the search has to go past one step.
    servidores.chavesExistentes = {"ABC", "9ABC"};
    CQKCFRT cliente;
    Abre(cliente);
    ASSERT_EQ(cliente.ImportaParceiro(Bloco("ABC", 'C')), S_OK);
    // Each try puts one more "9" in front of the key before it, and the first free one is used.
    EXPECT_EQ(servidores.chavesPedidas, (std::vector<std::string>{"ABC", "9ABC", "99ABC"}));
    EXPECT_EQ(std::string(servidores.principal.ChaveCurta, 5), "99ABC");
    EXPECT_EQ(Le(servidores.principal.Nome), "IMPORTADA S/A");
    // For 111444777 the first weighted sum is 162, with remainder 8 by 11, giving 3. The second,
    // with that 3 included, is 204, with remainder 6, giving 5.
    EXPECT_EQ(Le(servidores.principal.Documento), "111.444.777-35") << "CPF check digits computed";
    EXPECT_EQ(servidores.principal.Flags1274, 0x01 | 0x80) << "client, active, natural person";
    EXPECT_EQ(servidores.principal.Flags1275, 0x01 | 0x04 | 0x08);
    EXPECT_EQ(servidores.idPrincipal, 0u) << "a new party";
    EXPECT_EQ(std::string(servidores.complemento.Texto56), "RUA DAS FLORES 10");
}

TEST_F(QKCFRTGravaTest, ImportTakesTheClassificationOfItsKindAndTheBlocksCheckDigits)
{
    struct Caso {
        char tipo;
        BYTE digitos;
        const char* documento;
    };
    // A value of 0 in the block means that the digits are computed. Any other value is used as
    // given and written with two places, so 5 becomes "05" even though the computed digits would
    // be 35.
    const Caso casos[] = {
        {'C', 0, "111.444.777-35"},
        {'F', 5, "111.444.777-05"},
        {'R', 35, "111.444.777-35"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        CQKCFRT cliente;
        Abre(cliente);
        BlocoImportacaoZEZU bloco = Bloco("K", caso.tipo);
        bloco.DigitosVerificadores = caso.digitos;
        // Writing needs an existing classification: the registry mode of a new party.
        ASSERT_EQ(cliente.ImportaParceiro(bloco), S_OK);
        EXPECT_EQ(Le(servidores.principal.Documento), caso.documento);
    }
    // The classification is not sent to the registry; it decides a new chart account.
    servidores = Servidores{};
    servidores.configuracao.ModoCadastro = 'C';
    Poe(servidores.configuracao.ClassificacaoClientes, "1.1.01");
    Poe(servidores.configuracao.ClassificacaoOutros, "2.1.01");
    // The kind decides the classification: 'C' takes the clients' one and 'F' the one for the
    // others. The classification itself is used for the new account, without a further level.
    for (const char tipo : {'C', 'F'}) {
        CQKCFRT cliente;
        Abre(cliente);
        ASSERT_EQ(cliente.ImportaParceiro(Bloco("K", tipo)), S_OK);
    }
    EXPECT_EQ(servidores.contasCriadas, (std::vector<std::string>{"1.1.01", "2.1.01"}));
}

TEST_F(QKCFRTGravaTest, ImportGivesUpWhenNoShortKeyIsLeft)
{
    // Every key the import can make is taken: "9"s in front fill the 10 characters.
    servidores.chavesExistentes = {"AB"};
    std::string chave = "AB";
    // Repeats the import's own rule: a "9" in front, cut to 10 characters. "AB" becomes "9AB" and,
    // at the eighth step, "99999999AB". The last two steps push the letters out, and the tenth key
    // is all nines.
    for (int i = 0; i < 10; ++i) {
        chave = ("9" + chave).substr(0, 10);
        servidores.chavesExistentes.insert(chave);
    }
    CQKCFRT cliente;
    Abre(cliente);
    EXPECT_EQ(cliente.ImportaParceiro(Bloco("AB", 'C')), kChaveEsgotada);
    // The original key and its ten replacements. Another "9" in front would give the same key
    // again, so the search ends there with an error.
    EXPECT_EQ(servidores.chavesPedidas.size(), 11u);
    EXPECT_EQ(servidores.chavesPedidas.back(), "9999999999");
    EXPECT_EQ(servidores.Gravacoes(), 0);
}

// ---- Lists --------------------------------------------------------------------------------------

TEST_F(QKCFRTGravaTest, LetterListHandsOutItsItemsThenN)
{
    // The text is copied without a terminator, so the test reads it back with a limit of 30 bytes.
    for (const char* texto : {"ALFA", "BETA", "GAMA"}) {
        ItemListaLetraZEZU item{};
        std::memcpy(item.Texto, texto, std::strlen(texto));
        item.Flags[0] = 'x';
        servidores.itensLetra.push_back(item);
    }
    CQKCFRT cliente;
    Abre(cliente);
    std::vector<std::string> textos;
    SaidaListaLetraZEZU saida{};
    // One item for each call, each marked 'S', the last one included: this list shows its end only
    // on the call after it.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(cliente.ListaPorLetra('M', &saida), S_OK);
        EXPECT_EQ(saida.Mais, 'S');
        EXPECT_EQ(saida.Item.Flags[0], 'x');
        textos.emplace_back(saida.Item.Texto, strnlen(saida.Item.Texto, 30));
    }
    EXPECT_EQ(textos, (std::vector<std::string>{"ALFA", "BETA", "GAMA"}));
    ASSERT_EQ(cliente.ListaPorLetra('M', &saida), S_OK);
    EXPECT_EQ(saida.Mais, 'N');
    // The count and the items are each read once; the later calls are answered from what the
    // client holds.
    EXPECT_EQ(servidores.Chamadas('Z', 16), 1);
    EXPECT_EQ(servidores.Chamadas('Z', 17), 1);
    // After the 'N' the same letter starts over, which asks the server for a new count.
    ASSERT_EQ(cliente.ListaPorLetra('M', &saida), S_OK);
    EXPECT_EQ(saida.Mais, 'S') << "a new list";
    EXPECT_EQ(servidores.letrasPedidas, (std::vector<std::string>{"M", "M"}));

    servidores.itensLetra.clear();
    // A new client, because the first one is in the middle of a list.
    CQKCFRT vazio;
    Abre(vazio);
    ASSERT_EQ(vazio.ListaPorLetra('Z', &saida), S_OK);
    EXPECT_EQ(saida.Mais, 'N');
    EXPECT_EQ(servidores.Chamadas('Z', 17), 0) << "a count of 0 ends at once";
}

TEST_F(QKCFRTGravaTest, IdListHandsOutNWithTheLastIdAndRestartsForOtherLetters)
{
    servidores.ids = {11, 12, 13, 14, 15};
    CQKCFRT cliente;
    Abre(cliente);
    std::vector<std::pair<DWORD, char>> dados;
    SaidaListaIdsZEZU saida{};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(cliente.ListaIds('c', 'A', 2, &saida), S_OK);
        dados.emplace_back(saida.Id, saida.Mais);
    }
    // Unlike the letter list, the last id comes together with the 'N', so a caller must use the id
    // before it stops.
    const std::vector<std::pair<DWORD, char>> esperados = {{11, 'S'}, {12, 'S'}, {13, 'S'}, {14, 'S'}, {15, 'N'}};
    EXPECT_EQ(dados, esperados);
    EXPECT_EQ(servidores.Chamadas('Z', 19), 1);
    // Pages are fetched as they are needed: 11 and 12, 13 and 14, then 15 alone.
    EXPECT_EQ(servidores.Chamadas('Z', 20), 3) << "pages of 2";
    EXPECT_EQ(servidores.listasPedidas[0], (std::pair<std::string, std::string>{"C", "A"})) << "kind upper-cased";

    // Four lists are counted in all: the finished one, this new one, the one for 'f' and 'B', and
    // 'c' and 'A' again. The second call for 'f' only goes on with its list.
    ASSERT_EQ(cliente.ListaIds('c', 'A', 2, &saida), S_OK);
    ASSERT_EQ(cliente.ListaIds('f', 'B', 2, &saida), S_OK);
    EXPECT_EQ(saida.Id, 11u);
    ASSERT_EQ(cliente.ListaIds('f', 'B', 2, &saida), S_OK);
    ASSERT_EQ(cliente.ListaIds('c', 'A', 2, &saida), S_OK);
    EXPECT_EQ(saida.Id, 11u) << "other letters restart the list";
    EXPECT_EQ(servidores.Chamadas('Z', 19), 4);

    // An id 0 ends the list before its total.
    servidores.ids = {21, 0, 23};
    CQKCFRT outro;
    Abre(outro);
    ASSERT_EQ(outro.ListaIds('c', 'A', 10, &saida), S_OK);
    EXPECT_EQ(saida.Mais, 'S');
    ASSERT_EQ(outro.ListaIds('c', 'A', 10, &saida), S_OK);
    EXPECT_EQ(saida.Id, 0u);
    EXPECT_EQ(saida.Mais, 'N');
}

TEST_F(QKCFRTGravaTest, CountOfAnIdListRestartsItWithoutCountingAgain)
{
    servidores.ids = {31, 32};
    CQKCFRT cliente;
    Abre(cliente);
    DWORD quantidade = 0;
    ASSERT_EQ(cliente.QuantidadeIds('d', 'X', &quantidade), S_OK);
    EXPECT_EQ(quantidade, 2u);
    // The second argument is the number 7 and not the character '7'; the server receives it as the
    // text "7".
    ASSERT_EQ(cliente.QuantidadeIds('d', 7, &quantidade), S_OK);
    EXPECT_EQ(servidores.listasPedidas,
              (std::vector<std::pair<std::string, std::string>>{{"D", "X"}, {"D", "7"}}))
        << "a second letter other than 'X' goes as its decimal digits";
    SaidaListaIdsZEZU saida{};
    // Uses the total of the count just made for the same letters, so no third count is needed.
    ASSERT_EQ(cliente.ListaIds('d', 7, 5, &saida), S_OK);
    EXPECT_EQ(saida.Id, 31u);
    EXPECT_EQ(servidores.Chamadas('Z', 19), 2) << "the list was restarted by the count";
}

// ---- Batch and block readers --------------------------------------------------------------------

TEST_F(QKCFRTGravaTest, BatchReaderReadsTwentyAtATimeFromSixByteElements)
{
    // Each element is 6 bytes and its id is in the first four. The other two stay 0xEE, so a
    // reader that took 4-byte steps would ask for wrong ids and fail.
    std::vector<BYTE> ids(25 * 6, 0xEE);
    for (DWORD i = 0; i < 25; ++i) {
        const DWORD id = 100 + i;
        std::memcpy(&ids[i * 6], &id, sizeof id);
    }
    CQKCFRT cliente;
    Abre(cliente);
    std::vector<std::string> nomes;
    RegistroZEZUCompleto registro{};
    for (int i = 0; i < 25; ++i) {
        // The same array goes in on every call, and the client remembers how far it has got,
        // giving back one record each time.
        ASSERT_EQ(cliente.LeLote(25, ids.data(), &registro, 0), S_OK);
        nomes.push_back(Le(registro.Registro.Nome));
        // Follows the fake, which makes odd ids natural persons and even ones legal entities, so
        // both conversions take turns.
        const bool fisica = (100 + i) % 2 != 0;
        EXPECT_EQ(registro.Registro.Pessoa, fisica ? 'F' : 'J');
        if (fisica) {
            EXPECT_EQ(Le(registro.Registro.Texto1266), "RG");
        } else {
            EXPECT_EQ(Le(registro.Registro.Texto1418), "JURIDICA");
        }
    }
    EXPECT_EQ(nomes.front(), "LOTE 100");
    EXPECT_EQ(nomes.back(), "LOTE 124");
    ASSERT_EQ(servidores.lotesPedidos.size(), 2u);
    EXPECT_EQ(servidores.lotesPedidos[0].front(), 100u);
    // The first block has ids 100 to 119 and the second 120 to 124, so its fifth place is 124.
    EXPECT_EQ(servidores.lotesPedidos[1][4], 124u);
    EXPECT_EQ(servidores.lotesPedidos[1][5], 0u) << "a short block asks for no more ids";

    ASSERT_EQ(cliente.LeLote(25, ids.data(), &registro, 0), S_OK);
    EXPECT_EQ(Le(registro.Registro.Nome), "LOTE 100") << "the used-up array starts again";

    // Set to 5 so that the 0 expected below must come from the call.
    registro.Registro.Codigo = 5;
    ASSERT_EQ(cliente.LeLote(0, nullptr, &registro, 0), S_OK);
    EXPECT_EQ(registro.Registro.Codigo, 0u);
    EXPECT_EQ(Le(registro.Registro.Nome), "") << "a count of 0 gives a zeroed record";
}

TEST_F(QKCFRTGravaTest, BlockReaderFetchesOnlyOutsideTheNumbersHeld)
{
    // With blocks of 200 this makes the second block a short one, so the end of the records is
    // tested too.
    servidores.ultimoBloco = 250;
    CQKCFRT cliente;
    Abre(cliente);
    RegBlocoZEZU registro{};
    EXPECT_EQ(cliente.LeBloco(1, &registro), E_UNEXPECTED) << "not started";
    ASSERT_EQ(cliente.IniciaBlocos(), S_OK);
    // The fake writes each record's number into its first four bytes, which shows that the client
    // picked the right place in the block.
    const auto numero = [&] {
        DWORD n = 0;
        std::memcpy(&n, registro.Dados, sizeof n);
        return n;
    };
    ASSERT_EQ(cliente.LeBloco(5, &registro), S_OK);
    EXPECT_EQ(numero(), 5u);
    ASSERT_EQ(cliente.LeBloco(204, &registro), S_OK);
    EXPECT_EQ(numero(), 204u);
    EXPECT_EQ(servidores.Chamadas('Z', 77), 1) << "5 to 204 are held";
    // 205 is the first number past the block held, so it causes the second fetch, which brings 205
    // to 250.
    ASSERT_EQ(cliente.LeBloco(205, &registro), S_OK);
    EXPECT_EQ(numero(), 205u);
    ASSERT_EQ(cliente.LeBloco(250, &registro), S_OK);
    EXPECT_EQ(servidores.Chamadas('Z', 77), 2);
    // Lower than the numbers now held, so the client has to fetch again; going back is allowed.
    ASSERT_EQ(cliente.LeBloco(4, &registro), S_OK);
    EXPECT_EQ(numero(), 4u);
    EXPECT_EQ(cliente.LeBloco(300, &registro), S_FALSE) << "beyond the last record";
    ASSERT_EQ(cliente.TerminaBlocos(), S_OK);
    // Number 4 is in the last block fetched, yet ending the blocks makes it unavailable.
    EXPECT_EQ(cliente.LeBloco(4, &registro), E_UNEXPECTED);
    EXPECT_EQ(servidores.Chamadas('Z', 75), 1);
    EXPECT_EQ(servidores.Chamadas('Z', 76), 1);
}

// ---- Caches -------------------------------------------------------------------------------------

TEST_F(QKCFRTGravaTest, ContactAndExtraInformationCachesAnswerWithoutTheServer)
{
    CQKCFRT cliente;
    Abre(cliente);
    _REG_DF_ZEZU_CONTATOPS contato{};
    _Reg_InfoExtras_PS extras{};
    // Both caches start switched off, so the same key goes to the server each time.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(cliente.LeContatoCadastro(8, &contato), S_OK);
        ASSERT_EQ(cliente.LeInfoExtrasPorChave(8, &extras), S_OK);
    }
    EXPECT_EQ(servidores.Chamadas('Z', 60), 2) << "cache off";
    EXPECT_EQ(servidores.Chamadas('Z', 40), 2);

    cliente.ConfiguraCacheContatos(1);
    cliente.ConfiguraCacheInfoExtras(1);
    for (int i = 0; i < 3; ++i) {
        // Both records are emptied before each read, so the texts checked below must come from
        // this call, whether from the server or from the cache.
        contato = {};
        extras = {};
        ASSERT_EQ(cliente.LeContatoCadastro(9, &contato), S_OK);
        ASSERT_EQ(cliente.LeInfoExtrasPorChave(9, &extras), S_OK);
        EXPECT_EQ(Le(contato.Nome), "CONTATO 9");
        EXPECT_EQ(Le(extras.Texto), "EXTRA 9");
    }
    EXPECT_EQ(servidores.Chamadas('Z', 60), 3);
    EXPECT_EQ(servidores.Chamadas('Z', 40), 3);

    // A failure is not kept.
    servidores.Responde('Z', 60, {E_FAIL});
    // The client is opened again after this failure and the same key is read once more. The count
    // of 5 is the three calls before, the failed one and the new one; a stored failure would leave
    // it at 4.
    EXPECT_EQ(cliente.LeContatoCadastro(10, &contato), E_FAIL);
    cliente.Abre("EMPRESA", 3, 9);
    ASSERT_EQ(cliente.LeContatoCadastro(10, &contato), S_OK);
    EXPECT_EQ(servidores.Chamadas('Z', 60), 5);

    // Switched off, a cache is emptied.
    cliente.ConfiguraCacheContatos(0);
    cliente.ConfiguraCacheContatos(1);
    // Key 9 was held before the switch, so only a cache that was really emptied sends it to the
    // server again.
    ASSERT_EQ(cliente.LeContatoCadastro(9, &contato), S_OK);
    EXPECT_EQ(servidores.Chamadas('Z', 60), 6);
    // The other cache is cleared by its own method and stays on; its next read is the fourth call
    // of slot 40.
    cliente.LimpaCacheInfoExtras();
    ASSERT_EQ(cliente.LeInfoExtrasPorChave(9, &extras), S_OK);
    EXPECT_EQ(servidores.Chamadas('Z', 40), 4);
}

TEST_F(QKCFRTGravaTest, PartyCacheSettingsEmptyItWhenOffOrBelowItsEntries)
{
    struct Caso {
        char ligado;
        DWORD limite;
        std::size_t ficam;
    };
    // Each case starts with three entries. A limit of 3 or more keeps them. A limit of 2 removes
    // all three and does not keep two of them, and switching off empties the cache whatever the
    // limit.
    const Caso casos[] = {{1, 3, 3}, {1, 4, 3}, {1, 2, 0}, {0, 10, 0}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.limite);
        CQKCFRT cliente;
        Abre(cliente);
        cliente.ConfiguraCache(1, 10);
        for (DWORD codigo : {1u, 2u, 3u}) {
            RegistroZEZUCompleto registro{};
            registro.Registro.Codigo = codigo;
            ASSERT_EQ(cliente.Le(&registro, 0), S_OK);
        }
        ASSERT_EQ(cliente.EntradasCache(), 3u);
        cliente.ConfiguraCache(caso.ligado, caso.limite);
        EXPECT_EQ(cliente.EntradasCache(), caso.ficam);
    }
    CQKCFRT cliente;
    Abre(cliente);
    cliente.ConfiguraCache(1, 1);
    for (DWORD codigo : {1u, 2u}) {
        RegistroZEZUCompleto registro{};
        registro.Registro.Codigo = codigo;
        ASSERT_EQ(cliente.Le(&registro, 0), S_OK);
    }
    EXPECT_EQ(cliente.EntradasCache(), 1u) << "the limit holds";
    // Party 1 is the entry that was held: once the limit is reached the newer party is not stored,
    // so removing 1 leaves none.
    cliente.RemoveDoCache(1);
    EXPECT_EQ(cliente.EntradasCache(), 0u);
}

// ---- Contacts -----------------------------------------------------------------------------------

RegContatoZEZU ContatoServidor(WORD parceiro, BYTE flags)
{
    RegContatoZEZU contato{};
    contato.Numero0 = 1;
    contato.Numero4 = 2;
    contato.Parceiro = parceiro;
    contato.Tipo = 4;
    // Fills the name completely, the case in which the client has to add the terminator itself.
    std::memset(contato.Nome, 'N', sizeof contato.Nome);   // a full field, no terminator
    std::memcpy(contato.Telefone1, "1132345678", 10);
    std::memcpy(contato.Ddd1, "011", 3);
    std::memcpy(contato.Ramal, "R", 1);
    contato.Flags = flags;
    return contato;
}

TEST_F(QKCFRTGravaTest, ContactConversionsAreEachOthersInverse)
{
    const RegContatoZEZU servidor = ContatoServidor(7, 0x01);
    _REG_DF_ZEZU_CONTATOPS cliente{};
    CQKCFRT::ConverteContato(servidor, cliente);
    EXPECT_EQ(Le(cliente.Nome), std::string(66, 'N'));
    // The client's name field is longer than the server's 66 bytes, and the place after them must
    // hold the terminator.
    EXPECT_EQ(cliente.Nome[66], '\0');
    EXPECT_EQ(Le(cliente.Telefone1), "1132345678");
    EXPECT_EQ(Le(cliente.Ramal), "R");
    EXPECT_EQ(cliente.Situacao, 'I');
    EXPECT_EQ(cliente.Parceiro, 7);
    RegContatoZEZU volta{};
    CQKCFRT::ConverteContato(cliente, volta);
    // The whole record is compared, bytes after the texts included, so the conversion back must
    // leave them zero as in the original.
    EXPECT_EQ(std::memcmp(&volta, &servidor, sizeof volta), 0);

    cliente.Situacao = 'A';
    CQKCFRT::ConverteContato(cliente, volta);
    // volta still had the flag set from the conversion before, so an active contact must clear it,
    // not just leave it.
    EXPECT_EQ(volta.Flags, 0);
}

TEST_F(QKCFRTGravaTest, ContactsOfThePartyAreReadConvertedAndWritten)
{
    // By index, one active and one inactive contact; by key, one that belongs to party 7 and one
    // that belongs to no party.
    servidores.contatos[0] = ContatoServidor(7, 0);
    servidores.contatos[1] = ContatoServidor(7, 1);
    servidores.contatosPorChave[5] = ContatoServidor(7, 0);
    servidores.contatosPorChave[6] = ContatoServidor(0, 0);
    CQKCFRT cliente;
    Abre(cliente);

    WORD quantidade = 0;
    ASSERT_EQ(cliente.QuantidadeContatos(&quantidade), S_OK);
    EXPECT_EQ(quantidade, 2);
    _REG_DF_ZEZU_CONTATOPS todos[2] = {};
    ASSERT_EQ(cliente.LeContatos(2, todos), S_OK);
    EXPECT_EQ(todos[0].Situacao, 'A');
    EXPECT_EQ(todos[1].Situacao, 'I');

    struct Caso {
        DWORD chave;
        DWORD parceiro;
        HRESULT resultado;
    };
    // A party of 0 matches on either side: as the argument it asks for no check, and in the
    // contact it accepts any party. Only two different nonzero parties, 7 and 8, are refused.
    const Caso casos[] = {
        {5, 7, S_OK}, {5, 0, S_OK}, {5, 8, 0x00040603}, {6, 8, S_OK},   // a contact of no party
    };
    for (const Caso& caso : casos) {
        _REG_DF_ZEZU_CONTATOPS contato{};
        EXPECT_EQ(cliente.LeContatoPorChave(caso.chave, 4, caso.parceiro, &contato), caso.resultado)
            << caso.chave << " " << caso.parceiro;
    }
    _REG_DF_ZEZU_CONTATOPS contato{};
    // The form without a party makes no check and gives back the contact with its own party, 7.
    EXPECT_EQ(cliente.LeContatoPorChave(5, 4, &contato), S_OK);
    EXPECT_EQ(contato.Parceiro, 7);

    ASSERT_EQ(cliente.LeContato(1, &contato), S_OK);
    EXPECT_EQ(contato.Situacao, 'I');
    ASSERT_EQ(cliente.GravaContato(1, &contato, 0), S_OK);
    ASSERT_EQ(servidores.contatosGravados.size(), 1u);
    // Read, converted, converted back and written, the contact must equal the server's record byte
    // for byte.
    EXPECT_EQ(std::memcmp(&servidores.contatosGravados[0], &servidores.contatos[1], sizeof(RegContatoZEZU)), 0);

    // The read by index gives the servers up on any answer but success.
    servidores.Responde('Z', 25, {S_FALSE});
    EXPECT_EQ(cliente.LeContato(0, &contato), S_FALSE);
    // S_FALSE is not a failure code, yet this method releases the servers for it too, so the
    // client has to be opened again afterwards.
    EXPECT_EQ(cliente.ServidorCadastro(), nullptr);
}

// ---- Copies -------------------------------------------------------------------------------------

TEST_F(QKCFRTGravaTest, ACopySharesTheServersAndCachesButNotTheLists)
{
    for (const char* texto : {"UM", "DOIS"}) {
        ItemListaLetraZEZU item{};
        std::memcpy(item.Texto, texto, std::strlen(texto));
        servidores.itensLetra.push_back(item);
    }
    CQKCFRT original;
    Abre(original);
    original.ConfiguraCache(1, 10);
    original.ConfiguraCacheContatos(1);
    RegistroZEZUCompleto registro{};
    registro.Registro.Codigo = 42;
    ASSERT_EQ(original.Le(&registro, 0), S_OK);
    _REG_DF_ZEZU_CONTATOPS contato{};
    ASSERT_EQ(original.LeContatoCadastro(3, &contato), S_OK);
    SaidaListaLetraZEZU saida{};
    // Takes "UM" from the original before copying, so the copy and the original would differ if
    // the place in the list were copied.
    ASSERT_EQ(original.ListaPorLetra('A', &saida), S_OK);

    // Run for both ways of copying. It reads contact 3, which the original already holds, and a
    // first list item, which must be "UM" again.
    const auto confere = [&](CQKCFRT& copia) {
        EXPECT_EQ(copia.ServidorCadastro(), original.ServidorCadastro());
        EXPECT_EQ(copia.ServidorPlano(), original.ServidorPlano());
        EXPECT_STREQ(copia.Empresa(), "EMPRESA");
        EXPECT_EQ(copia.Filial(), 3);
        EXPECT_EQ(copia.Usuario(), 9u);
        EXPECT_EQ(copia.EntradasCache(), 1u);
        servidores.ordem.clear();
        ASSERT_EQ(copia.LeContatoCadastro(3, &contato), S_OK);
        EXPECT_EQ(servidores.Chamadas('Z', 60), 0) << "the contact cache came along";
        ASSERT_EQ(copia.ListaPorLetra('A', &saida), S_OK);
        EXPECT_EQ(std::string(saida.Item.Texto, strnlen(saida.Item.Texto, 30)), "UM") << "the copy starts its own list";
    };
    CQKCFRT copia(original);
    confere(copia);
    CQKCFRT atribuida;
    // Assigned to a client that was never opened, so everything checked must come from the
    // original.
    atribuida = original;
    confere(atribuida);

    // Two copies have walked their own lists since then; the original still gives its second item.
    ASSERT_EQ(original.ListaPorLetra('A', &saida), S_OK);
    EXPECT_EQ(std::string(saida.Item.Texto, strnlen(saida.Item.Texto, 30)), "DOIS") << "the original's list goes on";
}

// ---- Pass-through methods -----------------------------------------------------------------------

TEST_F(QKCFRTGravaTest, PassThroughMethodsReturnTheServersAnswerUnchanged)
{
    CQKCFRT cliente;
    Abre(cliente);
    struct Caso {
        int slot;
        std::function<HRESULT()> chama;
    };
    // One call for each method that only forwards. The arguments are arbitrary, except that the
    // 16-bit value of those that take one is not 0, since at least slot 51 is then not called.
    const Caso casos[] = {
        {35, [&] { return cliente.Metodo35({}); }},
        {36, [&] { return cliente.Metodo36(1, 2); }},
        {37, [&] { return cliente.Metodo37(1); }},
        {38, [&] { return cliente.Metodo38(1); }},
        {39, [&] { return cliente.Metodo39(1, 2); }},
        {41, [&] { return cliente.Metodo41(1, 2, 3); }},
        {42, [&] { return cliente.Metodo42(1, 2, 3); }},
        {43, [&] { return cliente.Metodo43(1, 2, 3); }},
        {44, [&] { return cliente.Metodo44(1, 2, 3); }},
        {46, [&] { return cliente.Metodo46({}, 1); }},
        {51, [&] { return cliente.Metodo51(1, 2, 3); }},
        {52, [&] { return cliente.Metodo52(1, 2, 3); }},
        {53, [&] { return cliente.Metodo53(1, 2, 3); }},
        {54, [&] { return cliente.Metodo54(1, 2); }},
        {55, [&] { return cliente.Metodo55(1, {}, 2); }},
        {56, [&] { return cliente.Metodo56(1, 2); }},
        {57, [&] { return cliente.Metodo57(1, 2, 3, 4); }},
        {58, [&] { return cliente.Metodo58(1, 2); }},
        {59, [&] { return cliente.Metodo59(1, {}, 2, 3); }},
        {62, [&] { return cliente.Metodo62(1, 2); }},
        {63, [&] { return cliente.Metodo63({}, 1); }},
        {64, [&] { return cliente.Metodo64(1, 2); }},
        {65, [&] { return cliente.Metodo65(1, 2, 3); }},
        {67, [&] { return cliente.Metodo67({}, 1, 2); }},
        {68, [&] { return cliente.Metodo68({}, 1, 2); }},
        {69, [&] { return cliente.Metodo69({}, 1, 2); }},
        {70, [&] { return cliente.Metodo70(1, {}, 2); }},
        {71, [&] { return cliente.Metodo71({}, 1); }},
        {72, [&] { return cliente.Metodo72(1, {}, 2); }},
        {73, [&] { return cliente.Metodo73(1, 2, 3); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.slot);
        // Two answers are queued. If the client tried again by itself, the first call would
        // consume both and return 5.
        servidores.Responde('Z', caso.slot, {kInacessivel, 5});
        EXPECT_EQ(caso.chama(), kInacessivel) << "no retry";
        // 5 is a success code other than S_OK, so a client that reduced answers to success or
        // failure would be noticed.
        EXPECT_EQ(caso.chama(), 5);
        EXPECT_EQ(servidores.Chamadas('Z', caso.slot), 2);
    }
    EXPECT_NE(cliente.ServidorCadastro(), nullptr) << "a failure of a pass-through releases nothing";
    // No pause was asked for in the whole loop, so none of these methods waits before it returns.
    EXPECT_TRUE(pausas.empty());

    // Two failures and then an answer: the client should call three times, with a pause of 500 ms
    // after each failure.
    servidores.Responde('Z', 47, {kInacessivel, kInacessivel, 6});
    EXPECT_EQ(cliente.Metodo47({}), 6) << "slot 47 waits out an unreachable server";
    EXPECT_EQ(pausas, (std::vector<DWORD>{500, 500}));

    servidores.ordem.clear();
    // The second argument is the 16-bit value. With 0 the client answers S_OK by itself.
    EXPECT_EQ(cliente.Metodo51(1, 0, 3), S_OK);
    EXPECT_EQ(servidores.Chamadas('Z', 51), 0) << "not called for a 16-bit value of 0";

    // A client that was never opened has no server to pass the call to and gives the same answer
    // as a write that is not open.
    CQKCFRT fechado;
    EXPECT_EQ(fechado.Metodo36(1, 2), static_cast<HRESULT>(0x80043FED));
}

}   // namespace
