/*
 * Loads the assets of a company that pass the report's filters and puts them in the requested
 * order. Conecta opens the servers and stores the parameters; SetDataCalculo and SetPonteiros then
 * give the month and the id lists that CarregaBens works with. The load files the transaction
 * summaries per asset first, then reads the asset list in parts, takes each record back to the
 * calculation month, filters it and keeps either the record or its sort data. The PIS/COFINS
 * questions share one current asset and its history, replaced by each LeBem. The accepted records
 * can be counted and searched by key until they are handed over.
 */
#include "ZTCPGeradorS/data/CargaBens.h"

#include "ZTCPGeradorS/data/OrdemBens.h"
#include "ZTCPGeradorS/data/ZTCPMapSort.h"
#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "platform/com/CreateServer.h"
#include "platform/com/TaskMemory.h"
#include "platform/win/Bstr.h"
#include "platform/win/Records.h"
#include "idl/suite/IAcessoFiliais.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string_view>
#include <utility>

namespace {

using RegistrosCompactos = qk::suite::RegistrosCompactos<RegTransacaoCompleto>;

// The marker record of branch 20 that no reader takes: these three bytes at +124.
constexpr unsigned char kMarcaFilial20[] = {0x58, 0xF3, 0x12};
constexpr WORD kFilialMarcada = 20;

// The error text of an asset whose CIAP record is missing; VerificaCiap fills in the asset's code.
constexpr const char* kTextoCiap = "Cód.Bem: %s vinculado ao Ciap do ZTFIscal - Registro do CIAP não encontrado.";

// Branch numbers taken from the user's branch flags.
constexpr std::size_t kFiliaisExaminadas = 500;

// A byte's bits of the kinds a transaction has (RegTransacaoCompleto +6).
int Tipo(DWORD atributos)
{
    // Bit 0 is the active flag and the change flags start at 0x200, so the kind lies between them.
    // Example: 0x217 >> 1 is 0x10B, and the mask leaves 0x0B, kind 11.
    return static_cast<int>((atributos >> 1) & 0xFF);
}

// The text of a fixed field, stopping at its end when it has no terminator.
template <std::size_t N>
std::string_view Campo(const char (&campo)[N])
{
    // The view points into the record itself: it must not outlive the record, and a caller that
    // keeps the text copies it into a std::string.
    return {campo, qk::FixedTextLength(campo, N)};
}

std::string_view Prefixo(std::string_view texto, std::size_t n)
{
    // Cuts a record's field to the length the search compares, so that what follows it cannot
    // spoil a test for equality.
    return texto.substr(0, std::min(n, texto.size()));
}

// Latin-1 upper case (the accented small letters 0xE0 to 0xFE, but the division sign 0xF7).
std::string Maiusculas(std::string_view texto)
{
    std::string resultado(texto);
    for (char& c : resultado) {
        // A plain char may be signed, and 0xE7 would then be negative and miss the accented range.
        const auto u = static_cast<unsigned char>(c);
        // In both ranges the capital stands 32 below the small letter: 0xE7 (ç) becomes 0xC7 (Ç).
        // 0xF7 would become 0xD7, the multiplication sign.
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            c = static_cast<char>(u - 32);
    }
    return resultado;
}

bool Contem(std::string_view texto, std::string_view parte)
{
    // An empty part is found in any text, so a criterion switched on with an empty field rejects
    // nothing.
    return texto.find(parte) != std::string_view::npos;
}

bool Bit(std::uint64_t chave, int bit)
{
    // The shift is made on the 64-bit value, as the search key uses bits up to 62.
    return ((chave >> bit) & 1u) != 0;
}

}   // namespace

// The PIS/COFINS attribute set of an asset (RegBem +1280 .. +1315, month +1434).
struct CCargaBens::ConjuntoPisCofins {
    WORD codigos[7]{};           // periodicity, base, group, origin, use, CST PIS, CST COFINS
    float taxa1 = 0;
    float taxa2 = 0;
    WORD meses = 0;
    WORD campo1304 = 0;
    WORD campo1306 = 0;
    CY campo1308{};
    WORD mes = 0;

    static ConjuntoPisCofins DoBem(const RegBem& bem)
    {
        ConjuntoPisCofins c;
        // One copy takes the seven WORDs that start at IndicadorCredito, 14 bytes in all. The
        // record must keep them adjacent and in the order of codigos; the same holds for the
        // copies in TomaItem and in both GravaEm.
        std::memcpy(c.codigos, &bem.IndicadorCredito, sizeof c.codigos);
        c.taxa1 = bem.TaxaPisCofins1;
        c.taxa2 = bem.TaxaPisCofins2;
        c.meses = bem.MesesCredito;
        c.campo1304 = bem.Campo1304;
        c.campo1306 = bem.Var1066;
        c.campo1308.int64 = bem.Var1067.int64;
        c.mes = bem.MesPisCofins;
        return c;
    }

    // A history item replaces the whole set, its month included; nothing of the asset's own values
    // remains.
    void TomaItem(const ItemHistoricoPisCofins& item)
    {
        std::memcpy(codigos, &item.IndicadorCredito, sizeof codigos);
        taxa1 = item.TaxaPisCofins1;
        taxa2 = item.TaxaPisCofins2;
        meses = item.MesesCredito;
        campo1304 = item.Campo28;
        campo1306 = item.Campo30;
        campo1308.int64 = item.Campo32.int64;
        mes = item.Mes;
    }

    void GravaEm(RegBem& bem) const
    {
        std::memcpy(&bem.IndicadorCredito, codigos, sizeof codigos);
        bem.TaxaPisCofins1 = taxa1;
        bem.TaxaPisCofins2 = taxa2;
        bem.MesesCredito = meses;
        bem.Campo1304 = campo1304;
        bem.Var1066 = campo1306;
        bem.Var1067.int64 = campo1308.int64;
        bem.MesPisCofins = mes;
    }

    // The list record holds the same set under other names and at other offsets. A field added to
    // the set has to be added here, in the other GravaEm, in DoBem and in TomaItem.
    void GravaEm(RegBemCompleto& registro) const
    {
        std::memcpy(&registro.IndicadorCredito, codigos, sizeof codigos);
        registro.TaxaPisCofins1 = taxa1;
        registro.TaxaPisCofins2 = taxa2;
        registro.MesesCredito = meses;
        registro.Campo882 = campo1304;
        registro.Campo884 = campo1306;
        registro.Campo886.int64 = campo1308.int64;
        registro.MesPisCofins = mes;
    }
};

void CCargaBens::LiberaMemoriaTarefa::operator()(void* p) const
{
    // Memory of the COM task allocator has to go back through CoTaskMemFree, not through delete. A
    // null pointer is accepted and does nothing.
    CoTaskMemFree(p);
}

CCargaBens::CCargaBens()
{
    // The description maps and the sort keys live outside the object, so a new loader starts by
    // clearing what an earlier one left. For the same reason, do not construct a loader while
    // another is between filling the keys and sorting.
    MapaSort().RemoveAll();
    ChavesSortBem().fill(0);
}

CCargaBens::~CCargaBens()
{
    // The hook receives the object while its connections and arrays are still whole, so it has to
    // run before the first release.
    if (ganchoDestrutor)
        ganchoDestrutor(*this);
    m_pPesquisa.reset();
    m_pBens.Release();
    m_pCalculos.Release();
    m_pTransacoes.Release();
    // The species and property servers are closed before their interfaces are released, and the
    // supplier access gives up its own servers before it is destroyed.
    if (m_pEspecies) {
        m_pEspecies->Fecha();
        m_pEspecies.Release();
    }
    if (m_pPropriedades) {
        m_pPropriedades->Fecha();
        m_pPropriedades.Release();
    }
    if (m_pFornecedor) {
        m_pFornecedor->LiberaServidores();
        m_pFornecedor.reset();
    }
    LiberaHistorico();
}

// ---- Connections ---------------------------------------------------------------------------

bool CCargaBens::Conecta(int* err, const char* empresa, WORD usuario, LONG secao, const DCP_REL_PARAMETROS& parametros,
                         const RegPesquisaBens* pesquisa, const std::uint64_t* mascaraTipoValor)
{
    // *err is written only on failure, so the caller sets it beforehand. The steps run in a fixed
    // order and the first that fails decides the code; what was opened before it stays held by the
    // object.
    m_Parametros = parametros;
    // Only the pointer is kept: the mask's two elements must stay alive until the load is over, as
    // FiltraTipoValor reads them for the assets it tests. Null switches that filter off.
    m_pMascara = mascaraTipoValor;

    // No search: every filter bit clear, no PIS/COFINS filter (9).
    m_pPesquisa = std::make_unique<RegPesquisaBens>();
    m_pPesquisa->CRED_PIS_COFINS = 9;
    if (pesquisa)
        *m_pPesquisa = *pesquisa;
    // Tested after the copy, so that a caller's search that leaves the order at 0 gets order 33
    // too.
    if (m_pPesquisa->CHAVE_SORT == 0)
        m_pPesquisa->CHAVE_SORT = 33;

    // A null company becomes an empty text, as a std::string cannot be built from a null pointer.
    m_Empresa = empresa ? std::string(empresa) : std::string();
    m_Usuario = usuario;
    m_Secao = secao;

    if (!ConectaBens()) {
        *err = ERRO_SERVIDOR_BENS;
        return false;
    }
    if (!ConectaTransacoes()) {
        *err = ERRO_SERVIDOR_TRANSACOES;
        return false;
    }
    // On a second Conecta the previous supplier access gives up its servers before it is replaced,
    // as in the destructor.
    if (m_pFornecedor)
        m_pFornecedor->LiberaServidores();
    m_pFornecedor = std::make_unique<CQKCFRT>();
    if (FAILED(m_pFornecedor->Abre(m_Empresa.c_str(), m_Usuario, static_cast<DWORD>(m_Secao)))) {
        *err = ERRO_FORNECEDOR;
        return false;
    }
    if (!ConectaPropriedades()) {
        *err = ERRO_PROPRIEDADES;
        return false;
    }
    return true;
}

bool CCargaBens::ConectaBens()
{
    // A failed creation leaves m_hrUltimo as it was; only the result of Abre is kept there.
    // ConectaTransacoes works the same way.
    if (FAILED(qk::com::CreateServer(CLSID_Bens, m_pBens)))
        return false;
    const qk::Bstr empresa(m_Empresa);
    m_hrUltimo = m_pBens->Abre(empresa, m_Usuario, m_Secao);
    return SUCCEEDED(m_hrUltimo);
}

bool CCargaBens::ConectaTransacoes()
{
    if (FAILED(qk::com::CreateServer(CLSID_Transacoes, m_pTransacoes)))
        return false;
    const qk::Bstr empresa(m_Empresa);
    m_hrUltimo = m_pTransacoes->Abre(empresa, m_Usuario, m_Secao);
    return SUCCEEDED(m_hrUltimo);
}

bool CCargaBens::ConectaPropriedades()
{
    if (FAILED(qk::com::CreateServer(CLSID_ServidorPropriedades, m_pPropriedades)))
        return false;
    const qk::Bstr empresa(m_Empresa);
    if (FAILED(m_pPropriedades->Abre(empresa, m_Usuario, m_Secao)))
        return false;
    // Cleared before the read, so that BaixaNoMesAceita cannot find option bits of an earlier
    // connection.
    m_Propriedades = {};
    return SUCCEEDED(m_pPropriedades->LePropriedades(&m_Propriedades));
}

bool CCargaBens::ConectaEspecie()
{
    // This runs at each CarregaBens that gets this far, so a connection left by the previous load
    // is closed before a new one is made.
    if (m_pEspecies) {
        m_pEspecies->Fecha();
        m_pEspecies.Release();
    }
    if (FAILED(qk::com::CreateServer(CLSID_Especies, m_pEspecies)))
        return false;
    // The count that follows decides whether the species can be read.
    m_pEspecies->Abre(m_Empresa.c_str(), m_Usuario, m_Secao, 0);
    return true;
}

WORD CCargaBens::SetDataCalculo(WORD mes)
{
    // The month given wins, then the month in which the transaction period ends, then the current
    // month. Call it after Conecta, as the second choice reads the stored parameters.
    // AplicaTransacoesPosteriores compares with this month, while the filters use DT_CALCULO of
    // the parameters.
    if (mes != 0) {
        m_MesCalculo = mes;
    } else if (m_Parametros.datfimt != 0) {
        const WORD dia = m_Parametros.datfimt;
        m_MesCalculo = DiaParaMes(&dia);
    } else {
        const WORD hoje = DiaDeHoje();
        m_MesCalculo = DiaParaMes(&hoje);
    }
    return m_MesCalculo;
}

void CCargaBens::SetPonteiros(BYTE tipo, DWORD quantidade, const DWORD* ids)
{
    // An empty list is ignored, not stored: NaLista lets everything pass for a kind without a
    // list, while a stored empty one would reject every asset. A later list of the same kind
    // replaces the earlier one.
    if (quantidade == 0 || !ids)
        return;
    m_Ponteiros[tipo].assign(ids, ids + quantidade);
}

// ---- The load ------------------------------------------------------------------------------

bool CCargaBens::CarregaBens(int* err, DWORD* count)
{
    *err = 0;
    *count = 0;
    std::memset(m_sErro, 0, sizeof m_sErro);
    m_Especies.clear();
    m_bEspecies = false;
    LiberaResumos();
    // The index by key holds positions in m_Bens, so it cannot outlive the records of the previous
    // load.
    m_Chaves.clear();

    auto& chaves = ChavesSortBem();
    // PrecisaDescricoes and PreencheDescricoesSort read the keys from the shared array, so the
    // copy has to be made before the list is read.
    std::copy(std::begin(m_Parametros.mParam_Sort), std::end(m_Parametros.mParam_Sort), chaves.begin());

    if (!ConectaEspecie()) {
        *err = ERRO_ESPECIES;
        return false;
    }
    DWORD nEspecies = 0;
    m_hrUltimo = m_pEspecies->Quantidade(&nEspecies);
    if (FAILED(m_hrUltimo)) {
        *err = ERRO_ESPECIES;
        return false;
    }
    // LeEspecies writes nEspecies records through the pointer, so the array gets its full size
    // first. The species number of an asset is later used as an index into it.
    m_Especies.assign(nEspecies, RegEspecie{});
    m_bEspecies = true;
    m_hrUltimo = m_pEspecies->LeEspecies(nEspecies, m_Especies.data());
    if (FAILED(m_hrUltimo)) {
        *err = ERRO_LISTA_ESPECIES;
        return false;
    }

    DWORD nBens = 0;
    m_hrUltimo = m_pBens->QuantidadeLista(&nBens);
    if (FAILED(m_hrUltimo)) {
        *err = ERRO_QUANTIDADE_BENS;
        return false;
    }
    // Emptied before the return for a company without assets, so that this return leaves no
    // records of an earlier load behind.
    m_Bens.clear();
    m_Ordem.clear();
    // A company with one asset loads it; only none ends the load with nothing.
    if (nBens == 0)
        return true;

    // The summaries are read and filed before the asset list, and the array the server
    // delivered goes back to the system at once: the two largest arrays of a company are
    // never held together. A failure of theirs is answered after the list's own, as the list
    // comes first.
    int erroResumos = 0;
    // PreparaResumos comes before the first read of the summaries, and EncerraResumos closes them
    // once the list has been gone through.
    HRESULT hrResumos = m_pTransacoes->PreparaResumos();
    if (FAILED(hrResumos)) {
        erroResumos = ERRO_PREPARA_RESUMOS;
    } else {
        hrResumos = FiltraResumos();
        if (FAILED(hrResumos))
            erroResumos = ERRO_RESUMOS;
    }

    // The list is read in parts, each filtered before the next is read: only the accepted
    // records are kept (or, for an owner that wants only their order, what the order reads),
    // never the whole list as delivered.
    ArrayBens parte(std::min<std::size_t>(nBens, kParteLista));
    DWORD lidos = 0;
    m_hrUltimo = LeParteLista(0, static_cast<DWORD>(parte.size()), parte.data(), &lidos);
    if (FAILED(m_hrUltimo)) {
        *err = ERRO_LISTA_BENS;
        return false;
    }
    if (erroResumos != 0) {
        // Reading the list has overwritten m_hrUltimo, so the summaries' own result is put back to
        // go with their error code.
        m_hrUltimo = hrResumos;
        *err = erroResumos;
        return false;
    }
    m_hrUltimo = hrResumos;

    // The branch list has to stand before the loop, where AceitaBem asks FilialAutorizada about
    // the assets.
    CarregaFiliais();

    m_bFaixa = false;
    const DWORD bemInicial = m_Parametros.BEM_INI;
    const DWORD bemFinal = m_Parametros.BEM_FIM;
    // Both 0 and 0xFFFFFFFF mean that no asset was given. With a start and no end, the end becomes
    // a copy of the start, and the range holds that one code.
    if (bemInicial != 0 && bemInicial != 0xFFFFFFFFu) {
        m_bFaixa = true;
        m_ChaveInicial = {};
        m_pBens->LeChave(bemInicial, &m_ChaveInicial);
    }
    if (bemFinal != 0 && bemFinal != 0xFFFFFFFFu) {
        m_ChaveFinal = {};
        m_pBens->LeChave(bemFinal, &m_ChaveFinal);
    } else if (m_bFaixa) {
        m_ChaveFinal = m_ChaveInicial;
    }

    const bool descricoes = PrecisaDescricoes();
    // Only orders 2 and 33 get the species code written into the records; for the others the copy
    // is spared.
    const bool textoEspecie = m_pPesquisa->CHAVE_SORT == 2 || m_pPesquisa->CHAVE_SORT == 33;
    // When the owner wants only the order and that order reads no long texts, a record can be
    // reduced to its sort data as soon as it is accepted. Otherwise the whole records are kept
    // until the sort is done.
    const bool soOrdem = m_bApenasOrdem && !OrdemLeTextos(m_pPesquisa->CHAVE_SORT);
    if (soOrdem)
        m_Ordem.reserve(nBens);
    else
        m_Bens.reserve(nBens);
    bool listaOk = true;
    // lidos is the number of records now in the buffer. The loop ends when a part comes empty,
    // when the whole count has been read, or on an error.
    for (DWORD inicio = 0; lidos > 0 && *err == 0;) {
        for (DWORD i = 0; i < lidos; ++i) {
            RegBemCompleto& registro = parte[i];
            if ((registro.Atributos & 1u) == 0)
                continue;
            if (registro.Filial == kFilialMarcada &&
                std::memcmp(registro.Texto, kMarcaFilial20, sizeof kMarcaFilial20) == 0)
                continue;
            // The filters must see the asset as it stood in the calculation month, so this comes
            // before AceitaBem. The change is made in the record that is kept, and so the sort and
            // the owner see the earlier values too.
            AplicaTransacoesPosteriores(registro, Resumos(registro.IdBem));
            int erro = 0;
            const bool aceito = AceitaBem(registro, &erro);
            if (erro != 0) {
                *err = erro;
                // An error of one asset ends the load, not just that asset: the break leaves this
                // part and *err stops the outer loop. The summaries are still closed below before
                // false is returned.
                EnviaErro();
                break;
            }
            if (!aceito)
                continue;
            // Done only for accepted assets, so no description is read for one that was filtered
            // out.
            if (descricoes)
                PreencheDescricoesSort(registro);
            if (m_bEspecies && textoEspecie) {
                // Cleared first, so a species number beyond the list leaves an empty text.
                std::memset(registro.TextoEspecie, 0, sizeof registro.TextoEspecie);
                if (registro.Especie < m_Especies.size())
                    qk::CopyFixedText(registro.TextoEspecie,
                                      std::string(Campo(m_Especies[registro.Especie].Codigo)).c_str());
            }
            if (soOrdem)
                m_Ordem.push_back(RegOrdemBem::De(registro));
            else
                m_Bens.push_back(registro);
        }
        // The next part starts after what was delivered, not after what was asked for, so a short
        // part loses no record. Example: if 300 of 1000 come, the next read starts at 300 and asks
        // for at most 700.
        inicio += lidos;
        if (*err != 0 || inicio >= nBens)
            break;
        lidos = 0;
        m_hrUltimo = LeParteLista(inicio, static_cast<DWORD>(std::min<std::size_t>(nBens - inicio, kParteLista)),
                                  parte.data(), &lidos);
        if (FAILED(m_hrUltimo)) {
            listaOk = false;
            break;
        }
    }
    parte = {};
    // Assets already accepted from earlier parts are dropped as well: a list cut short must not
    // pass for a complete one.
    if (!listaOk) {
        *err = ERRO_LISTA_BENS;
        m_Bens = {};
        m_Ordem = {};
        return false;
    }

    // Closed after an asset's error too. That earlier error keeps its place in *err, and a failure
    // here is reported only when there was none.
    m_hrUltimo = m_pTransacoes->EncerraResumos();
    if (FAILED(m_hrUltimo) && *err == 0) {
        *err = ERRO_ENCERRA_RESUMOS;
        EnviaErro();
        return false;
    }
    if (*err != 0)
        return false;

    if (soOrdem) {
        OrdenaBens(m_Ordem, m_pPesquisa->CHAVE_SORT);
    } else {
        OrdenaBens(m_Bens, m_pPesquisa->CHAVE_SORT);
        if (m_bApenasOrdem) {
            // An order that reads the long texts sorts the whole records; the owner still
            // gets only what the order reads.
            m_Ordem.reserve(m_Bens.size());
            // Taken after the sort, so m_Ordem follows the sorted sequence and needs no sort of
            // its own.
            for (const RegBemCompleto& registro : m_Bens)
                m_Ordem.push_back(RegOrdemBem::De(registro));
            m_Bens = {};
        }
    }
    *count = Carregados();
    // No accepted asset is not an error: the answer is true with a count of 0.
    return true;
}

// An owner that wants only the order reads the list once, and the records of its assets a
// block at a time as it announces them (AnunciaBens); the others answer from the list read.
HRESULT CCargaBens::LeParteLista(DWORD primeiro, DWORD quantidade, RegBemCompleto* bens, DWORD* lidos)
{
    return m_bApenasOrdem ? m_pBens->LeParteListaDeUmaVez(primeiro, quantidade, bens, lidos)
                          : m_pBens->LeParteLista(primeiro, quantidade, bens, lidos);
}

HRESULT CCargaBens::AnunciaBens(std::span<const DWORD> ids, std::span<const DWORD> seguintes)
{
    if (!m_pBens)
        return E_POINTER;
    return m_pBens->AnunciaBens(static_cast<DWORD>(ids.size()), ids.data(), static_cast<DWORD>(seguintes.size()),
                                seguintes.data());
}

void CCargaBens::EnviaErro()
{
    // The text is the one VerificaCiap wrote. CarregaBens empties it at its start, so an error
    // that has no text of its own sends an empty one.
    if (m_pBens)
        m_pBens->RecebeErro(m_sErro);
}

// Files the active summaries per asset, each asset's newest first (date, then sequence,
// descending). They are read in parts, the active ones kept compact in the order they come,
// with the order by asset beside them: never all the summaries at full size.
HRESULT CCargaBens::FiltraResumos()
{
    // The sort keys side by side (not the 280-byte records), for a sort that stays in cache.
    struct Chave {
        DWORD idBem;
        DWORD sequencia;
        WORD data;
        // The place of the summary in the order of arrival. The sort moves only the keys; the
        // stored records stay where they are.
        std::uint32_t indice;
    };
    // Grown as the parts come, in ordinary memory: a block the growth leaves behind goes back
    // to the system, where a large block would be kept for the next arrays.
    std::vector<Chave> chaves;
    RegistrosCompactos::Parte filados;
    std::vector<RegTransacaoCompleto> parte(kParteResumos);
    for (DWORD inicio = 0;;) {
        DWORD lidos = 0;
        // An owner that wants only the order reads them once; the others may read them again.
        const HRESULT hr =
            m_bApenasOrdem
                ? m_pTransacoes->LeParteResumosDeUmaVez(inicio, static_cast<DWORD>(parte.size()), parte.data(), &lidos)
                : m_pTransacoes->LeParteResumos(inicio, static_cast<DWORD>(parte.size()), parte.data(), &lidos);
        if (FAILED(hr)) {
            // Drops the short forms already filed, so a failed read leaves no partial set behind.
            LiberaResumos();
            return hr;
        }
        for (DWORD i = 0; i < lidos; ++i) {
            const RegTransacaoCompleto& r = parte[i];
            if ((r.Atributos & 1u) == 0)
                continue;
            // The size before the insertion is the index of this summary in the store that is
            // filled next. Each key must be matched by exactly one stored record; a test placed
            // between the two would shift every later index.
            chaves.push_back({r.IdBem, r.Sequencia, r.Data, static_cast<std::uint32_t>(chaves.size())});
            // The short form holds the fields that AplicaTransacoesPosteriores and
            // FiltraTransacoes read. If either comes to need another one, it has to be added here.
            if (m_bApenasOrdem)
                m_ResumosCurtos.push_back({r.Atributos, r.Data, r.FilialOrigem, r.ContaPatrimonialOrigem,
                                           r.ContaGerencialOrigem, r.PlantaOrigem, r.LocalOrigem,
                                           r.QuantidadeDesmembrada});
            else
                filados.Acrescenta(r);
        }
        // No total is known for the summaries, so a part that is not full marks the end. When the
        // total is an exact multiple of the part size, one more read comes back with 0.
        if (lidos < parte.size())
            break;
        inicio += lidos;
    }
    // Example for one asset: (date 20, sequence 1), (20, 3) and (25, 2) become (25, 2), (20, 3),
    // (20, 1). AplicaTransacoesPosteriores depends on this order, as the last summary it applies,
    // the oldest, has to win.
    std::sort(chaves.begin(), chaves.end(), [](const Chave& a, const Chave& b) {
        if (a.idBem != b.idBem)
            return a.idBem < b.idBem;
        if (a.data != b.data)
            return a.data > b.data;
        return a.sequencia > b.sequencia;
    });
    m_OrdemResumos.resize(chaves.size());
    std::uint32_t posicao = 0;
    // A run is half open, from inicio up to but not including fim, and counts places in
    // m_OrdemResumos. Example: keys of assets 5, 5, 9 give {5, 0, 2} and {9, 2, 3}.
    for (const Chave& chave : chaves) {
        // The keys come by asset: an asset's run is always the last one begun.
        if (m_Transacoes.empty() || m_Transacoes.back().idBem != chave.idBem)
            m_Transacoes.push_back({chave.idBem, posicao, posicao});
        ++m_Transacoes.back().fim;
        m_OrdemResumos[posicao++] = chave.indice;
    }
    std::vector<RegistrosCompactos::Parte> partes;
    partes.push_back(std::move(filados));
    m_Resumos = RegistrosCompactos::Junta(std::move(partes));
    // An owner that asks for the summaries asks asset by asset in its own order (by account,
    // by place), not by id: over a million assets a search of the runs met a cache miss at
    // most of its steps. Where the ids leave few gaps, a run is found by its id's place.
    if (!m_bApenasOrdem && m_Transacoes.size() >= kMinimoLugares) {
        const DWORD primeiro = m_Transacoes.front().idBem;
        const std::size_t faixa = static_cast<std::size_t>(m_Transacoes.back().idBem - primeiro) + 1;
        // The table may have at most two places per asset with summaries. Example: with 1,000,000
        // such assets, ids that span up to 2,000,000 get the table; a wider span stays with the
        // binary search.
        if (faixa <= 2 * m_Transacoes.size()) {
            m_PrimeiroBemComResumos = primeiro;
            m_LugarDosResumos.assign(faixa, kSemResumos);
            for (std::size_t i = 0; i < m_Transacoes.size(); ++i)
                m_LugarDosResumos[m_Transacoes[i].idBem - primeiro] = static_cast<std::uint32_t>(i);
        }
    }
    return S_OK;
}

void CCargaBens::LiberaResumos()
{
    // Runs, order and records refer to each other by position, so they are emptied together. With
    // the table empty, Resumos goes back to the binary search.
    m_Resumos = {};
    m_OrdemResumos = {};
    m_ResumosCurtos = {};
    m_Transacoes.clear();
    m_Transacoes.shrink_to_fit();
    m_LugarDosResumos = {};
}

CCargaBens::ResumosDoBem CCargaBens::Resumos(DWORD idBem) const
{
    // The answer is a view into the members, not a copy: it holds until LiberaResumos or the next
    // load. An asset without summaries gets an empty view.
    const ResumosDeUmBem* it = nullptr;
    if (!m_LugarDosResumos.empty()) {
        // An id outside the table's span has no summaries. Inside it the place is the distance
        // from the first id: with 100 as the first, id 103 looks at place 3.
        if (idBem < m_PrimeiroBemComResumos || idBem - m_PrimeiroBemComResumos >= m_LugarDosResumos.size())
            return {};
        const std::uint32_t lugar = m_LugarDosResumos[idBem - m_PrimeiroBemComResumos];
        if (lugar == kSemResumos)
            return {};
        it = &m_Transacoes[lugar];
    } else {
        // This search needs the runs in ascending order of id, which is how FiltraResumos files
        // them.
        const auto achado = std::lower_bound(m_Transacoes.begin(), m_Transacoes.end(), idBem,
                                             [](const ResumosDeUmBem& faixa, DWORD id) { return faixa.idBem < id; });
        if (achado == m_Transacoes.end() || achado->idBem != idBem)
            return {};
        it = &*achado;
    }
    // m_bApenasOrdem tells which store FiltraResumos filled, so it must not change between the
    // load and the use of a view.
    return {&m_Resumos, m_bApenasOrdem ? m_ResumosCurtos.data() : nullptr, m_OrdemResumos.data(), it->inicio,
            it->fim};
}

void CCargaBens::CarregaFiliais()
{
    qk::com::ComPtr<IAcessoFiliais> acesso;
    // Without the server no new list is built: every branch is allowed.
    if (FAILED(qk::com::CreateServer(CLSID_AcessoFiliais, acesso)))
        return;
    BlocoAberturaFiliais bloco{};
    // At most 24 bytes are taken; a shorter name leaves the rest of the field at zero.
    std::memcpy(bloco.Empresa, m_Empresa.data(), std::min<std::size_t>(m_Empresa.size(), 24));
    bloco.Usuario = m_Usuario;
    bloco.Secao = m_Secao;
    acesso->Abre(bloco);
    DEF_FILIAIS_ATIVAS filiais{};
    acesso->LeFiliaisAtivas(m_Usuario, &filiais);
    m_Filiais.clear();
    // Walking the numbers upwards leaves the list sorted, which the binary search in
    // FilialAutorizada needs.
    for (std::size_t n = 0; n < kFiliaisExaminadas; ++n)
        if (filiais.FiliaisAtivas[n] != 0)
            m_Filiais.push_back(static_cast<WORD>(n));
    // The remembered answer belongs to the old list. 0xFFFF lies beyond the branches examined, so
    // an asset carrying that number rightly finds the ready answer, false.
    m_UltimaFilial = 0xFFFF;
    m_bUltimaFilialAutorizada = false;
}

// The summaries after the calculation month undo what they changed: transfers and
// write-offs or sales of a later month, every other kind from the calculation month on. The
// oldest one that counts leaves its values.
void CCargaBens::AplicaTransacoesPosteriores(RegBemCompleto& registro, const ResumosDoBem& resumos) const
{
    for (const RegTransacaoCompleto& r : resumos) {
        const int tipo = Tipo(r.Atributos);
        const WORD mes = DmaParaMa(r.Data);
        const bool apos = (tipo >= 5 && tipo <= 8) || tipo == 11;
        // Example with calculation month 240: a transfer of kind 5 in month 240 has already taken
        // effect and is left alone, and one of 241 is undone. A split of kind 9 is undone from
        // month 240 on, and one of 239 is left alone.
        if (apos ? mes <= m_MesCalculo : mes < m_MesCalculo)
            continue;
        // The change flags, not the kind, tell which origin values the summary carries; a field
        // without its flag keeps its present value.
        if (r.Atributos & 0x400)
            registro.ContaGerencial = r.ContaGerencialOrigem;
        if (r.Atributos & 0x200)
            registro.ContaPatrimonial = r.ContaPatrimonialOrigem;
        if (r.Atributos & 0x10000)
            registro.Filial = r.FilialOrigem;
        if (r.Atributos & 0x40000)
            registro.Local = r.LocalOrigem;
        if (r.Atributos & 0x20000)
            registro.Planta = r.PlantaOrigem;
        // The fields above are replaced, but the quantity adds up, as each later split gives its
        // part back. Example: a quantity of 6 with splits of 3 and 1 goes to 9, then to 10.
        if (tipo == 9)
            registro.Quantidade = SomaArredondada(registro.Quantidade, r.QuantidadeDesmembrada, 2);
    }
}

// ---- The filters ---------------------------------------------------------------------------

bool CCargaBens::AceitaBem(RegBemCompleto copia, int* err)
{
    *err = 0;
    // LeBem makes this the current asset, which AtualizaPisCofins reads next, so the order
    // matters. The record came by value: the PIS/COFINS set in force goes into the copy the
    // filters get and not into the list.
    LeBem(copia.IdBem, nullptr);
    AtualizaPisCofins(m_Parametros.DT_CALCULO, copia);

    if (m_bFaixa) {
        // The codes compare as text, both ends included, not as numbers: a range from 100 to 200
        // also takes in the code 15.
        const std::string codigo(Campo(copia.CodBem));
        if (codigo < std::string(Campo(m_ChaveInicial.CodBem)) || codigo > std::string(Campo(m_ChaveFinal.CodBem)))
            return false;
    }
    // The accounts, species and place are those of the calculation month, as the record has
    // already been taken back to it.
    if (!NaLista(1, copia.ContaPatrimonial) || !NaLista(3, copia.ContaGerencial) || !NaLista(6, copia.Especie) ||
        !NaLista(7, copia.Local))
        return false;
    // When a calculation is asked for, an asset acquired after the calculation month does not
    // exist yet for the report.
    if (m_Parametros.calcul != 0 && DmaParaMa(copia.DataAquisicao) > m_Parametros.DT_CALCULO)
        return false;
    if (!FiltraDatas(copia) || !FiltraTransacoes(copia))
        return false;
    // This asks the server for the full asset, so it comes after the date and transaction tests. A
    // missing CIAP record therefore stops the load only for an asset that got past them.
    if (!FiltraPesquisa(copia, err) || *err != 0)
        return false;
    if (!FilialAutorizada(copia.Filial) || !FiltraTipoValor(copia))
        return false;
    return RegraBaixa(copia);
}

bool CCargaBens::NaLista(BYTE tipo, DWORD id) const
{
    auto it = m_Ponteiros.find(tipo);
    if (it == m_Ponteiros.end())
        return true;
    return std::find(it->second.begin(), it->second.end(), id) != it->second.end();
}

// Written off in the calculation month, kept by the loader's option (properties bit 0x10).
bool CCargaBens::BaixaNoMesAceita(const RegBemCompleto& registro) const
{
    // FiltraDatas and RegraBaixa both ask this before their own test, as each of them could
    // otherwise reject the asset.
    if (m_Parametros.BensAtivos == 0 || (m_Propriedades.Atributos & 0x10u) == 0 || registro.DataBaixa == 0 ||
        m_Opcao == 0)
        return false;
    const WORD baixa = registro.DataBaixa;
    return DiaParaMes(&baixa) == m_Parametros.DT_CALCULO;
}

bool CCargaBens::FiltraDatas(const RegBemCompleto& registro) const
{
    const auto& p = m_Parametros;
    auto naFaixa = [&](WORD data) {
        // A limit of 0 leaves its side open; a limit that is given is included.
        return (p.datini == 0 || data >= p.datini) && (p.datfim == 0 || data <= p.datfim);
    };
    // reldat chooses the date that is tested. Values 1 to 6 decide by that date alone and leave
    // write-offs to RegraBaixa, 0 goes on to the write-off rules below, and any other value
    // rejects the asset.
    switch (p.reldat) {
    case 1:
    case 5:
    case 6: return naFaixa(registro.DataAquisicao);
    case 2: return naFaixa(registro.DataInicioUso);
    case 3: return naFaixa(registro.DataGarantia);
    case 4: return naFaixa(registro.DataManutencao);
    case 0: break;
    default: return false;
    }
    const WORD baixa = registro.DataBaixa;
    if (p.calcul != 1)
        return p.BensAtivos == 0 || baixa == 0;

    const WORD mes = p.DT_CALCULO;
    const WORD fechamento = DiaDoMesEmDma(31, &mes);
    // Has to come before the next test, which would reject a write-off of the calculation month.
    if (BaixaNoMesAceita(registro))
        return true;
    if (p.BensAtivos != 0 && baixa != 0 && baixa <= fechamento)
        return false;
    // With a transaction period, a written-off asset stays only if the write-off falls within it,
    // both ends included.
    if (p.datinit != 0 || p.datfimt != 0)
        return baixa == 0 || (baixa >= p.datinit && baixa <= p.datfimt);
    // An asset written off before the calculation month was already gone; one written off in that
    // month or later still counts.
    return baixa == 0 || DmaParaMa(baixa) >= mes;
}

bool CCargaBens::FiltraTransacoes(const RegBemCompleto& registro) const
{
    const auto& p = m_Parametros;
    // Without a start of the period this filter is off. With one, an asset that has no summaries
    // is rejected.
    if (p.datinit == 0)
        return true;
    const auto resumos = Resumos(registro.IdBem);
    if (resumos.empty())
        return false;
    // The same flags whose values AplicaTransacoesPosteriores takes back. A transfer of kind 11
    // counts only when it changed at least one of them.
    constexpr DWORD kMudancas = 0x200 | 0x400 | 0x10000 | 0x40000 | 0x20000;
    for (const RegTransacaoCompleto& r : resumos) {
        if (r.Data < p.datinit || r.Data > p.datfimt)
            continue;
        // One summary of a wanted kind within the period is enough. When the option of a kind is
        // off, the break leads on to the next summary.
        switch (Tipo(r.Atributos)) {
        case 5: if (p.bembto) return true; break;
        case 6: if (p.bembpa) return true; break;
        case 7: if (p.bemvto) return true; break;
        case 8: if (p.bemvpa) return true; break;
        case 9:
        case 21:
        case 22: if (p.bemdes) return true; break;
        case 10:
        case 20: if (p.bemagl) return true; break;
        case 11: if (p.bemtra && (r.Atributos & kMudancas) != 0) return true; break;
        default: break;
        }
    }
    return false;
}

bool CCargaBens::FiltraPesquisa(const RegBemCompleto& registro, int* err)
{
    // The full asset goes into a local record, so the current asset in m_Bem and its history stay
    // as AceitaBem left them.
    RegBem bem{};
    const int ciap = VerificaCiap(registro, &bem);
    // Any result other than 0, not only a missing CIAP record, goes out through err and ends the
    // load.
    if (ciap != 0) {
        *err = ciap;
        return false;
    }
    const RegPesquisaBens& s = *m_pPesquisa;
    // Each bit switches one criterion on, and an asset has to meet all that are on. The person
    // type and the PIS/COFINS credit have no bit; their own values switch them.
    const std::uint64_t chave = s.CHAVE_PESQUISA;

    const std::string_view plaqueta = Campo(bem.Plaqueta);
    if (Bit(chave, 7)) {
        // At most (length - TAM_PLAQUETA) leading zeros dropped, exactly TAM_PLAQUETA left.
        const std::size_t tamanho = s.TAM_PLAQUETA;
        if (plaqueta.size() < tamanho)
            return false;
        // Example with a length of 4: "000123" has 3 leading zeros and needs at least 6 - 4 = 2,
        // so it passes; "012345" has 1 and is rejected. A plate of zeros alone finds no other
        // character, and its whole length counts. The length test above keeps the subtraction from
        // wrapping.
        const std::size_t zeros = std::min(plaqueta.find_first_not_of('0'), plaqueta.size());
        if (zeros < plaqueta.size() - tamanho)
            return false;
    }
    if (Bit(chave, 6) && !Contem(plaqueta, Campo(s.PLAKETAS)))
        return false;
    // Only the low byte takes part here; FiltraTipoValor reads the high byte of the list record's
    // Tipo.
    if (Bit(chave, 53) && (bem.Tipo & 0xFF) != s.BEMVALOR)
        return false;
    if (Bit(chave, 14) && bem.Taxa != s.TXESPECIAL)
        return false;
    if (Bit(chave, 44) && bem.TaxaMoedaEstrangeira != s.TXESPECIALME)
        return false;
    // Description and complement are compared without regard to case, accented letters included;
    // brand and model below compare as written.
    if (Bit(chave, 11) && !Contem(Maiusculas(Campo(bem.Descricao)), Maiusculas(Campo(s.DESCRICAO))))
        return false;
    if (Bit(chave, 12) && !Contem(Maiusculas(Campo(bem.Complemento)), Maiusculas(Campo(s.HIST_COMPLEMENTO))))
        return false;
    if (Bit(chave, 35) && bem.Fornecedor != s.CODFORNECEDOR)
        return false;
    if (Bit(chave, 13) && bem.Historico != s.CODHISTORICO)
        return false;
    if (Bit(chave, 8) && (bem.Vinculo & 0xFF) != s.VINCULO)
        return false;
    if (s.TIPO_PESSOA != 0 && !FiltraTipoPessoa(bem))
        return false;
    // Only the first two characters of the asset's document model take part: "55A" matches a
    // search for "55".
    if (Bit(chave, 54) && Prefixo(Campo(bem.ModeloDocumento), 2) != Campo(s.MODELO_DOC))
        return false;
    if (Bit(chave, 45) && Prefixo(Campo(bem.NotaFiscal), 9) != Campo(s.NOTA_FISCAL))
        return false;
    if (Bit(chave, 46) && Prefixo(Campo(bem.Serie), 60) != Campo(s.NRO_SERIE))
        return false;
    if (Bit(chave, 47) && !Contem(Prefixo(Campo(bem.Marca), 24), Campo(s.MARCA)))
        return false;
    if (Bit(chave, 48) && !Contem(Prefixo(Campo(bem.Modelo), 24), Campo(s.MODELO)))
        return false;
    if (Bit(chave, 60) && Campo(s.COD_EXTRA1) != Campo(bem.CodExtra1))
        return false;
    if (Bit(chave, 59) && Campo(s.COD_EXTRA2) != Campo(bem.CodExtra2))
        return false;
    if (Bit(chave, 49) && bem.Ano != s.ANO)
        return false;
    if (Bit(chave, 50) && bem.Livro != s.NUM_LIVRO)
        return false;
    if (Bit(chave, 51) && bem.Pagina != s.NUM_FOLHA)
        return false;
    // A CY is an integer of ten-thousandths (12.50 is 125000), so comparing int64 is exact.
    if (Bit(chave, 52) && bem.ValorIcms.int64 != s.VALOR_ICMS.int64)
        return false;
    // 9 switches the filter off, 8 asks for credits that have not ended before the calculation
    // month, and any other value has to equal the asset's indicator.
    if (s.CRED_PIS_COFINS != 9) {
        if (s.CRED_PIS_COFINS == 8) {
            if (bem.IndicadorCredito == 0xFFFF)
                return false;
            int meses = 0;
            // The length of the credit in months: fixed for 2 to 5, the asset's own number for 6,
            // and 0 for the rest.
            switch (bem.IndicadorCredito) {
            case 2: meses = 12; break;
            case 3: meses = 24; break;
            case 4: meses = 48; break;
            case 5: meses = 6; break;
            case 6: meses = bem.MesesCredito; break;
            default: break;
            }
            const WORD inicio = bem.DataInicioUso;
            // The month of first use counts as the first credit month, hence the - 1. Example:
            // first use in month 100 with indicator 2 ends in 100 + 12 - 1 = 111, so calculation
            // month 111 passes and 112 does not.
            if (static_cast<int>(DiaParaMes(&inicio)) + meses - 1 < static_cast<int>(m_Parametros.DT_CALCULO))
                return false;
        } else if (bem.IndicadorCredito != s.CRED_PIS_COFINS) {
            return false;
        }
    }
    // Both limits are included.
    if (Bit(chave, 62) && (bem.ValoresProprios[0].int64 < s.VLR_ORIGINAL.int64 ||
                           bem.ValoresProprios[0].int64 > s.VLR_ORIGINAL_FINAL.int64))
        return false;
    return true;
}

// The person type of the asset's supplier. A party that cannot be read rejects the asset: a
// filter that cannot be checked does not pass. 'B' and 'E' select natural persons.
bool CCargaBens::FiltraTipoPessoa(const RegBem& bem)
{
    if (!m_pFornecedor)
        return false;
    auto parceiro = std::make_unique<RegistroZEZUCompleto>();
    std::memset(parceiro.get(), 0, sizeof *parceiro);
    // The supplier's code is the key of the read, so it is set after the record has been cleared.
    parceiro->Registro.Codigo = bem.Fornecedor;
    if (FAILED(m_pFornecedor->Le(parceiro.get(), 0)))
        return false;
    const char pessoa = parceiro->Registro.Pessoa;
    const char pontuacao = parceiro->Registro.Pontuacao;
    // 'F' and 'J' compare directly, while 'N' and 'I' divide the 'J' parties by their Pontuacao.
    // An unknown type rejects the asset.
    switch (m_pPesquisa->TIPO_PESSOA) {
    case 'F':
    case 'J': return pessoa == static_cast<char>(m_pPesquisa->TIPO_PESSOA);
    case 'N': return pessoa == 'J' && pontuacao == 'S';
    case 'I': return pessoa == 'J' && pontuacao == 'N';
    case 'B':
    case 'E': return pessoa == 'F';
    default: return false;
    }
}

bool CCargaBens::FilialAutorizada(WORD filial)
{
    // An empty list stands for no restriction, not for no branch.
    if (m_Filiais.empty())
        return true;
    // The last answer is remembered, so a row of assets of the same branch costs one search.
    if (filial != m_UltimaFilial) {
        m_UltimaFilial = filial;
        m_bUltimaFilialAutorizada = std::binary_search(m_Filiais.begin(), m_Filiais.end(), filial);
    }
    return m_bUltimaFilialAutorizada;
}

bool CCargaBens::FiltraTipoValor(const RegBemCompleto& registro) const
{
    if (!m_pMascara || m_Parametros.cLstaBensComVS == 's' || m_Parametros.cLstaBensComVS == 'x')
        return true;
    // The high byte picks a bit of the mask: 0 to 4 use bits 28 to 32 of the first element, 5 uses
    // bit 0 of the second, and higher values are rejected. Example: Tipo 0x0301 gives 3, and bit
    // 31 decides.
    const int tipo = registro.Tipo >> 8;
    if (tipo <= 4)
        return Bit(m_pMascara[0], 28 + tipo);
    if (tipo == 5)
        return Bit(m_pMascara[1], 0);
    return false;
}

bool CCargaBens::RegraBaixa(const RegBemCompleto& registro) const
{
    if (BaixaNoMesAceita(registro))
        return true;
    // Applies to every date choice, also to those of FiltraDatas that do not look at the
    // write-off. With only active assets wanted, one written off up to the end of the calculation
    // month is out; a later write-off does not matter yet.
    if (m_Parametros.BensAtivos != 0 && registro.DataBaixa != 0) {
        const WORD baixa = registro.DataBaixa;
        if (DiaParaMes(&baixa) <= m_Parametros.DT_CALCULO)
            return false;
    }
    return true;
}

// ---- PIS/COFINS ----------------------------------------------------------------------------

// The set of the current asset, replaced by the history item of the earliest month not
// before `mes` (the first of equals; items marked 's' do not count).
CCargaBens::ConjuntoPisCofins CCargaBens::ConjuntoEmVigor(WORD mes) const
{
    // Example: with items of months 110, 120 and 130, month 115 takes the item of 120, while month
    // 131 finds none and keeps the asset's own set.
    ConjuntoPisCofins conjunto = ConjuntoPisCofins::DoBem(m_Bem);
    const ItemHistoricoPisCofins* escolhido = nullptr;
    for (WORD i = 0; m_pHistorico && i < m_nHistorico; ++i) {
        const ItemHistoricoPisCofins& item = m_pHistorico.get()[i];
        if (item.Excluido == 's' || item.Mes < mes)
            continue;
        // The strict comparison keeps the first of two items of the same month.
        if (!escolhido || item.Mes < escolhido->Mes)
            escolhido = &item;
    }
    if (escolhido)
        conjunto.TomaItem(*escolhido);
    return conjunto;
}

void CCargaBens::AtualizaPisCofins(WORD mes, RegBemCompleto& copia) const
{
    // The set comes from the asset last read by LeBem, so that call has to be for the same asset
    // as this record.
    ConjuntoEmVigor(mes).GravaEm(copia);
}

int CCargaBens::MontaDadosPisCofins(WORD mes, RegBem* out) const
{
    // The answer is for the asset last read by LeBem, whatever asset the record describes. Only
    // the PIS/COFINS fields are written; a null record is left aside, and the result is 0 either
    // way.
    if (out)
        ConjuntoEmVigor(mes).GravaEm(*out);
    return 0;
}

// ---- Per-asset questions -------------------------------------------------------------------

void CCargaBens::LiberaHistorico()
{
    m_pHistorico.reset();
    // The count goes with the array, as ConjuntoEmVigor walks the items by it.
    m_nHistorico = 0;
    m_Reservado186 = 0;
}

int CCargaBens::LeBem(DWORD id, const RegBem* src)
{
    // The previous asset's history goes first, so that a failure further down cannot leave it
    // beside another asset.
    LiberaHistorico();
    // A caller that already holds the record passes it and spares the read; the id is not used
    // then.
    if (src) {
        m_Bem = *src;
    } else {
        if (!m_pBens)
            return ERRO_LE_BEM;
        m_Bem = {};
        m_hrUltimo = m_pBens->LeBem(id, &m_Bem);
        if (m_hrUltimo != S_OK)
            return ERRO_LE_BEM;
    }
    // A month of 0 means that the asset has no history to read, and the server is not asked.
    if (m_Bem.MesPisCofins != 0) {
        if (!m_pBens)
            return ERRO_HISTORICO_PIS_COFINS;
        ItemHistoricoPisCofins* itens = nullptr;
        WORD quantidade = 0;
        m_hrUltimo = m_pBens->LeHistoricoPisCofins(m_Bem.ChaveTextos, &m_Reservado186, &quantidade, &itens);
        // Ownership is taken before the result is tested, so an array delivered by a failing call
        // is freed too.
        m_pHistorico.reset(itens);
        m_nHistorico = itens ? quantidade : 0;
        if (m_hrUltimo != S_OK)
            return ERRO_HISTORICO_PIS_COFINS;
    }
    return 0;
}

int CCargaBens::VerificaCiap(const RegBemCompleto& registro, RegBem* out)
{
    if (!m_pBens || !out)
        return E_POINTER;
    // The result is returned as it came, so 0 means success. m_sErro is written only when the CIAP
    // record is missing; for other failures it keeps what it had.
    m_hrUltimo = m_pBens->LeBemDaLista(&registro, out);
    if (m_hrUltimo == kCiapAusente) {
        // The fixed field may have no terminator, which %s needs, so the code is copied into a
        // string first.
        const std::string codigo(Campo(registro.CodBem));
        std::memset(m_sErro, 0, sizeof m_sErro);
        std::snprintf(m_sErro, sizeof m_sErro, kTextoCiap, codigo.c_str());
    }
    return m_hrUltimo;
}

int CCargaBens::VerificaCiap(const RegOrdemBem& registro, RegBem* out)
{
    // The server reads the id of the record; the code names the asset in the error text.
    m_BemDaLista.IdBem = registro.IdBem;
    // The size is that of the list record's field, so the CodBem of RegOrdemBem must not be
    // shorter.
    std::memcpy(m_BemDaLista.CodBem, registro.CodBem, sizeof m_BemDaLista.CodBem);
    return VerificaCiap(m_BemDaLista, out);
}

void CCargaBens::CopiaBens(int count, RegBemCompleto* out)
{
    // The caller's array must have room for count records. If fewer were loaded the rest stays
    // zero; if more, the surplus is not copied. The loader's own list is emptied in every case,
    // even when nothing was copied, so this works once per load.
    if (count > 0 && out) {
        const auto n = static_cast<std::size_t>(count);
        std::memset(out, 0, n * sizeof(RegBemCompleto));
        std::copy_n(m_Bens.begin(), std::min(n, m_Bens.size()), out);
    }
    m_Bens.clear();
    m_Bens.shrink_to_fit();
}

CCargaBens::ArrayBens CCargaBens::EntregaBens()
{
    // The records are moved out, not copied, and the loader is left with an empty list; a key
    // index built before then points at records that have gone.
    return std::exchange(m_Bens, ArrayBens{});
}

std::vector<RegOrdemBem> CCargaBens::EntregaOrdem()
{
    // Empty unless the loader was set to deliver only the order, as CarregaBens fills m_Ordem just
    // in that case.
    return std::exchange(m_Ordem, std::vector<RegOrdemBem>{});
}

void CCargaBens::GetMensagemErro(char* out) const
{
    // The whole field is copied, not only its text, so the caller's buffer must be as large as
    // m_sErro.
    if (out)
        std::memcpy(out, m_sErro, sizeof m_sErro);
}

DWORD CCargaBens::ContaPorChave(BYTE tipo, DWORD chave)
{
    auto existente = m_Chaves.find(tipo);
    // The first question about a kind goes through all the loaded records; later ones only look
    // the key up. Ask the first time before the records are handed over, as the index is kept
    // until the next CarregaBens.
    if (existente == m_Chaves.end()) {
        auto& mapa = m_Chaves[tipo];
        for (std::uint32_t i = 0; i < m_Bens.size(); ++i) {
            const RegBemCompleto& b = m_Bens[i];
            DWORD k = 0;
            // The kinds are numbered as in NaLista, with 8 for the plant besides. An unknown kind
            // files every record under key 0.
            switch (tipo) {
            case 1: k = b.ContaPatrimonial; break;
            case 3: k = b.ContaGerencial; break;
            case 6: k = b.Especie; break;
            case 7: k = b.Local; break;
            case 8: k = b.Planta; break;
            default: break;
            }
            // Positions are added in ascending order, so BuscaPorChave delivers the records in the
            // order of the sorted list.
            mapa[k].push_back(i);
        }
        existente = m_Chaves.find(tipo);
    }
    auto it = existente->second.find(chave);
    return it == existente->second.end() ? 0 : static_cast<DWORD>(it->second.size());
}

bool CCargaBens::BuscaPorChave(BYTE tipo, DWORD chave, int esperados, void* out)
{
    auto mapa = m_Chaves.find(tipo);
    // A kind that ContaPorChave has not indexed answers true and leaves out untouched, so count
    // first.
    if (mapa == m_Chaves.end())
        return true;
    auto it = mapa->second.find(chave);
    // The number expected has to be exactly the one ContaPorChave gave, as the caller sized the
    // array by it.
    if (it == mapa->second.end() || esperados < 0 || it->second.size() != static_cast<std::size_t>(esperados))
        return false;
    // Records handed out by CopiaBens are no longer here to copy.
    for (std::uint32_t i : it->second)
        if (i >= m_Bens.size())
            return false;
    // All positions were checked before this copy, so out is filled completely or not at all.
    auto* destino = static_cast<RegBemCompleto*>(out);
    for (std::uint32_t i : it->second)
        *destino++ = m_Bens[i];
    return true;
}

int CCargaBens::BuscaTransacoes(DWORD idBem, DWORD* count, RegTransacaoCompleto** out) const
{
    *count = 0;
    *out = nullptr;
    // The result is 1 on every path, so the caller goes by *count, which stays 0 when no period
    // was asked for, the asset has no summaries or memory runs out.
    if (m_Parametros.datinit == 0)
        return 1;
    const auto lista = Resumos(idBem);
    if (lista.empty())
        return 1;
    // The block belongs to the caller, who frees it with CoTaskMemFree. The summaries come in
    // filing order, newest first.
    auto* bloco = static_cast<RegTransacaoCompleto*>(CoTaskMemAlloc(lista.size() * sizeof(RegTransacaoCompleto)));
    if (!bloco)
        return 1;
    RegTransacaoCompleto* destino = bloco;
    for (const RegTransacaoCompleto& r : lista)
        *destino++ = r;
    *out = bloco;
    *count = static_cast<DWORD>(lista.size());
    return 1;
}

HRESULT CCargaBens::ChamaTransacoes47(RegTransacaoCompleto* resumo, RegTransacao* out)
{
    if (!m_pTransacoes)
        return E_POINTER;
    // The server's result is returned directly and is not kept in m_hrUltimo.
    return m_pTransacoes->LeTransacaoDoResumo(resumo, out);
}

// ---- Sort descriptions ---------------------------------------------------------------------

bool CCargaBens::PrecisaDescricoes() const
{
    const auto& chaves = ChavesSortBem();
    // Looks at the same twelve keys that PreencheDescricoesSort walks; the two have to agree, or a
    // description the sort needs would not be read.
    return std::any_of(chaves.begin(), chaves.begin() + 12, [](std::uint16_t c) { return EChaveDescricao(c); });
}

void CCargaBens::PreencheDescricoesSort(const RegBemCompleto& registro)
{
    const auto& chaves = ChavesSortBem();
    for (std::size_t i = 0; i < 12; ++i) {
        const std::uint16_t chave = chaves[i];
        if (!EChaveDescricao(chave))
            continue;
        DWORD id = 0;
        switch (chave) {
        case eTipoSortBem::eDescricaoConta: id = registro.ContaPatrimonial; break;
        case eTipoSortBem::eDescricaoGerencial: id = registro.ContaGerencial; break;
        case eTipoSortBem::eDescricaoEspecie: id = registro.Especie; break;
        case eTipoSortBem::eDescricaoPlanta: id = registro.Planta; break;
        // The description key that is left is the one of the place; LeDescricao uses the same
        // default.
        default: id = registro.Local; break;
        }
        CZTCPMapPonteiroValor& mapa = MapaSort().PegaMapa(static_cast<eTipoSortBem::eTipoSortBem>(chave));
        // Many assets share an account, species, plant or place, so an id already filed is not
        // read again. One that cannot be read is filed with an empty text.
        if (mapa.Existe(id))
            continue;
        mapa.AdicionaSeAusente(id, LeDescricao(chave, id));
    }
}

// The description of an id for a description key; empty when it cannot be read (or the
// interface was not lent).
std::string CCargaBens::LeDescricao(std::uint16_t chave, DWORD id)
{
    switch (chave) {
    case eTipoSortBem::eDescricaoConta: {
        if (!m_pPlanoPatrimonial || !m_pPlanoContabil)
            return {};
        // Two steps: the asset account leads to its account in the chart, and the classification
        // of that one is the text.
        RegContaPatrimonial patrimonial{};
        if (FAILED(m_pPlanoPatrimonial->LeConta(id, &patrimonial)))
            return {};
        RegContaPlano conta{};
        if (FAILED(m_pPlanoContabil->LeConta(patrimonial.IdContaContabil, &conta)))
            return {};
        // The text has to be copied, as the view points into a local record.
        return std::string(Campo(conta.Classificacao));
    }
    case eTipoSortBem::eDescricaoGerencial: {
        if (!m_pPlanoGerencial)
            return {};
        RegContaPlano conta{};
        if (FAILED(m_pPlanoGerencial->LeConta(id, &conta)))
            return {};
        return std::string(Campo(conta.Classificacao));
    }
    case eTipoSortBem::eDescricaoEspecie: {
        // Species are read through the loader's own connection, which CarregaBens opens before it
        // goes through the list.
        if (!m_pEspecies)
            return {};
        RegEspecie especie{};
        if (FAILED(m_pEspecies->LeEspecie(static_cast<LONG>(id), &especie)))
            return {};
        return std::string(Campo(especie.CodigoFormatado));
    }
    case eTipoSortBem::eDescricaoPlanta: {
        if (!m_pPlantas)
            return {};
        ItemPlantaLocal planta{};
        if (FAILED(m_pPlantas->LePlanta(id, &planta)))
            return {};
        return std::string(Campo(planta.Codigo));
    }
    default: {
        if (!m_pLocais)
            return {};
        ItemPlantaLocal local{};
        if (FAILED(m_pLocais->LeLocal(id, &local)))
            return {};
        return std::string(Campo(local.Codigo));
    }
    }
}
