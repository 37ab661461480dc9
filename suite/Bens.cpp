// Stand-in of the asset server.
#include "idl/suite/IBens.h"
#include "suite/BlocosAnunciados.h"
#include "suite/RegistrosPorChave.h"
#include "suite/SelecaoEmOrdem.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qk::suite {

namespace {

// A text cut to a narrower field, always ended.
template <std::size_t N, std::size_t M>
void TextoCurto(char (&destino)[N], const char (&origem)[M])
{
    const std::size_t n = std::min(N - 1, ::strnlen(origem, M));
    std::memcpy(destino, origem, n);
    destino[n] = '\0';
}

// Columns of RegBem by the key codes of a sort list; codes of keys held by other servers or
// by the asset-list record only (2, 12 to 19) are not applied.
const char* ColunaDaChave(WORD chave)
{
    switch (chave) {
    case 1: return "CodBem";
    case 3: return "Tipo";
    case 4: return "Adicao";
    case 5: return "Filial";
    case 6: return "ContaPatrimonial";
    case 7: return "ContaGerencial";
    case 8: return "Planta";
    case 9: return "Local";
    case 10: return "DataAquisicao";
    case 11: return "DataBaixa";
    default: return nullptr;
    }
}

// An asset's nature: its own (top two bits), or its Plano Patrimonial account's when its
// own is 0; 2 is debit, anything else credit.
constexpr const char* kNatureza =
    "(CASE WHEN ((Atributos >> 30) & 3) = 0 THEN "
    "(SELECT (p.Atributos >> 30) & 3 FROM RegContaPatrimonial p WHERE p.IdConta = RegBem.ContaPatrimonial) "
    "ELSE (Atributos >> 30) & 3 END)";

// A bound of a range that the request leaves open (0 or all bits set).
bool LimiteAberto(DWORD limite)
{
    return limite == 0 || limite == 0xFFFFFFFF;
}

// A Latin-1 text as hex() writes it once bound to a statement (UTF-8, upper-case digits).
std::string HexUtf8(const std::string& latin1)
{
    static constexpr char kDigitos[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : platform::Latin1ToUtf8(latin1)) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigitos[byte >> 4];
        hex += kDigitos[byte & 15];
    }
    return hex;
}

// The report of agregados' bit of the slot 34 filter.
constexpr DWORD kFiltroAgregados = 0x8000;

std::string Maiusculas(std::string texto)
{
    for (char& c : texto)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return texto;
}

// Whether an asset passes the served search fields whose bits are set.
bool AtendePesquisa(const RegPesquisaBens& p, const RegBem& bem)
{
    const auto ativo = [&](int bit) { return ((p.CHAVE_PESQUISA >> bit) & 1u) != 0; };
    const auto contem = [](const std::string& texto, const std::string& parte) {
        return Maiusculas(texto).find(Maiusculas(parte)) != std::string::npos;
    };
    if (ativo(8) && (bem.Vinculo & 0xFFu) != p.VINCULO)
        return false;
    if (ativo(11) && !contem(TextoCampo(bem.Descricao, sizeof bem.Descricao), TextoCampo(p.DESCRICAO, sizeof p.DESCRICAO)))
        return false;
    if (ativo(12) && !contem(TextoCampo(bem.Complemento, sizeof bem.Complemento),
                             TextoCampo(p.HIST_COMPLEMENTO, sizeof p.HIST_COMPLEMENTO)))
        return false;
    if (ativo(13) && bem.Historico != p.CODHISTORICO)
        return false;
    if (ativo(35) && bem.Fornecedor != p.CODFORNECEDOR)
        return false;
    if (ativo(53) && (bem.Tipo & 0xFFu) != p.BEMVALOR)
        return false;
    return true;
}

// The group id of the listings: decimal text.
DWORD IdDoGrupo(const RegConsultaBens& consulta)
{
    const std::string texto = TextoCampo(consulta.IdGrupo, sizeof consulta.IdGrupo);
    DWORD id = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), id);
    return id;
}

// The last text slot 152 received, for whoever asks (UltimoErroRecebido).
std::mutex g_erroMutex;
std::optional<std::string> g_ultimoErro;

// The asset-list record of an asset record: +4 .. +111 are the record's +0 .. +107; the
// list texts are its description (+124 and +1030) and complement (+930); the values its own
// original value and its accumulated depreciation; the PIS/COFINS set as the record holds it.
// The species text stays empty.
RegBemCompleto ListaDoBem(const RegBem& bem)
{
    RegBemCompleto lista{};
    lista.IdBem = bem.IdBem;
    std::memcpy(&lista.Atributos, &bem, offsetof(RegBem, DataBaixa) + sizeof bem.DataBaixa);
    TextoCurto(lista.Texto, bem.Descricao);
    lista.DataInicioUso = bem.DataInicioUso;
    lista.DataGarantia = bem.DataGarantia;
    lista.DataManutencao = bem.DataManutencao;
    lista.Quantidade = bem.Quantidade;
    lista.Valor1.int64 = bem.ValoresProprios[0].int64;
    lista.Depreciacao.int64 = bem.Residual[1].int64;
    std::memcpy(&lista.IndicadorCredito, &bem.IndicadorCredito,
                offsetof(RegBem, Reservado1316) - offsetof(RegBem, IndicadorCredito));
    lista.MesPisCofins = bem.MesPisCofins;
    TextoCurto(lista.Texto930, bem.Complemento);
    TextoCurto(lista.Texto1030, bem.Descricao);
    return lista;
}

// The entries of a period by their calculation id: the first of each id in the order read.
class EntradasPorId {
public:
    // `ids[i]` is the id of `registros[i]`; records without an id are dropped.
    EntradasPorId(std::vector<DWORD> ids, std::vector<RegEntradaBem> registros)
    {
        const std::size_t n = std::min(ids.size(), registros.size());
        std::vector<std::size_t> ordem(n);
        for (std::size_t i = 0; i < n; ++i)
            ordem[i] = i;
        std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) { return ids[a] < ids[b]; });
        ids_.reserve(n);
        registros_.reserve(n);
        for (const std::size_t i : ordem) {
            ids_.push_back(ids[i]);
            registros_.push_back(registros[i]);
        }
    }

    const RegEntradaBem* Busca(DWORD id) const
    {
        const auto achado = std::lower_bound(ids_.begin(), ids_.end(), id);
        if (achado == ids_.end() || *achado != id)
            return nullptr;
        return &registros_[static_cast<std::size_t>(achado - ids_.begin())];
    }

private:
    std::vector<DWORD> ids_;   // ascending
    std::vector<RegEntradaBem> registros_;
};

// The records of a selection, in blocks: they come one by one, as many as the rows, and a
// list grown as they come would at one moment hold its old room and its new, and most of the
// time more room than records. Emptied, it keeps its blocks for the next selection.
class RegistrosEmBlocos {
public:
    void Limpa() { quantidade_ = 0; }
    std::size_t Quantidade() const { return quantidade_; }
    std::size_t Capacidade() const { return blocos_.size() * kPorBloco; }
    // A new record at the end (its contents those of the record last there, or zero).
    RegBem& Novo()
    {
        if (quantidade_ == blocos_.size() * kPorBloco)
            blocos_.push_back(std::make_unique<RegBem[]>(kPorBloco));
        return (*this)[quantidade_++];
    }
    RegBem& operator[](std::size_t i) { return blocos_[i / kPorBloco][i % kPorBloco]; }
    const RegBem& operator[](std::size_t i) const { return blocos_[i / kPorBloco][i % kPorBloco]; }

private:
    static constexpr std::size_t kPorBloco = 1024;   // 1.4 MB
    std::vector<std::unique_ptr<RegBem[]>> blocos_;
    std::size_t quantidade_ = 0;
};

// What slots 74 and 80 give of an asset: the fields of its key record and its start of use.
// Kept for every asset of the company (a ledger asks once per movement, the card once per
// asset of its selection): 36 bytes each, where the key record itself, with its reserved
// bytes, would take 56 with the id and the date (20 MB more at a million assets).
struct ChaveEDatas {
    DWORD IdBem = 0;
    DWORD Atributos = 0;
    char CodBem[sizeof ChaveBem{}.CodBem]{};
    WORD Tipo = 0;
    WORD DataInicioUso = 0;

    ChaveBem Chave() const
    {
        ChaveBem chave{};
        chave.Atributos = Atributos;
        std::memcpy(chave.CodBem, CodBem, sizeof chave.CodBem);
        chave.Tipo = Tipo;
        return chave;
    }
};
static_assert(sizeof(ChaveEDatas) == 36);

ChaveEDatas ChaveEDatasDe(const RegBem& bem)
{
    ChaveEDatas lida;
    lida.IdBem = bem.IdBem;
    lida.Atributos = bem.Atributos;
    std::memcpy(lida.CodBem, bem.CodBem, sizeof lida.CodBem);
    lida.Tipo = bem.Tipo;
    lida.DataInicioUso = bem.DataInicioUso;
    return lida;
}

class CBens final : public ServidorSuite<CBens, IBens> {
public:
    static constexpr CLSID kClsid = CLSID_Bens;

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(3, empresa, usuario, secao); }
    HRESULT IniciaSelecao() override { return Colchete(7); }
    HRESULT Fecha() override { return Colchete(9); }

    HRESULT LeBem(DWORD idBem, RegBem* bem) override { return LeRegistroBem(10, idBem, bem); }

    HRESULT QuantidadeConsulta(const RegConsultaBens* consulta, DWORD* quantidade) override
    {
        return Leitura(12, [&](BancoSuite& banco) -> HRESULT {
            if (!consulta || !quantidade)
                return E_POINTER;
            std::string condicao;
            std::vector<std::int64_t> valores;
            if (!CondicaoDaConsulta(*consulta, condicao, valores))
                return E_INVALIDARG;
            CondicaoDoFiltro(condicao);
            selecao61_.clear();
            adiante_ = {};
            registrosSelecao_.Limpa();   // its room stays for the next account's
            posicoesSelecao_.clear();
            // The version before the reads: a change that commits meanwhile makes it stale.
            versaoSelecao_ = banco.VersaoParaLembrar();
            condicaoSelecao_ = std::move(condicao);
            valoresSelecao_ = std::move(valores);
            registrosLidos_ = false;
            // The query of all the groups of a query of one group, made once for both its users.
            const std::optional<SemGrupo> semGrupo = ConsultaSemGrupo(*consulta);
            PaginasNoSegundoGrupo(banco, semGrupo);
            // A caller that read the records of its last selection reads those of this one:
            // they are read with the selection, in one pass. Otherwise a group of a query
            // whose groups were all read takes its ids from them.
            if (!(registrosPedidos_ && SelecionaComRegistros(banco))) {
                selecao61_.clear();
                if (const auto porGrupo = semGrupo ? SelecaoPorGrupo(banco, *semGrupo) : nullptr) {
                    const std::int64_t valor = semGrupo->grupo;
                    const auto grupo = std::lower_bound(porGrupo->begin(), porGrupo->end(), valor,
                                                        [](const auto& g, std::int64_t v) { return g.first < v; });
                    if (grupo != porGrupo->end() && grupo->first == valor)
                        selecao61_ = grupo->second;
                } else {
                    Consulta selecao = banco.Prepara("SELECT IdBem FROM RegBem WHERE 1" + condicaoSelecao_ + Ordem());
                    LigaValores(selecao, valoresSelecao_);
                    while (selecao.Proxima())
                        selecao61_.push_back(static_cast<DWORD>(selecao.Inteiro(0)));
                }
            }
            *quantidade = static_cast<DWORD>(selecao61_.size());
            return S_OK;
        });
    }

    HRESULT QuantidadeAgregados(DWORD idBem, DWORD* quantidade) override
    {
        return Seleciona(13, selecao21_, quantidade,
                         "SELECT IdBem FROM RegBem WHERE IdPrincipal = ?1 AND IdBem <> ?1 ORDER BY IdBem", idBem);
    }

    HRESULT LeIdsAdicoes(DWORD quantidade, DWORD* ids) override { return CopiaIds(14, selecao14_, quantidade, ids); }

    // The other records of the asset's code in its value base, with an addition above 0.
    HRESULT QuantidadeAdicoes(DWORD idBem, DWORD* quantidade) override
    {
        return Seleciona(15, selecao14_, quantidade,
                         "SELECT a.IdBem FROM RegBem a JOIN RegBem b ON b.IdBem = ?1 "
                         "WHERE a.CodBem = b.CodBem AND (a.Tipo >> 8) = (b.Tipo >> 8) AND a.Adicao > 0 "
                         "AND a.IdBem <> ?1 ORDER BY a.Adicao, a.IdBem",
                         idBem);
    }

    HRESULT LeIds(DWORD quantidade, DWORD* ids) override { return CopiaIds(21, selecao21_, quantidade, ids); }

    // Several records share a code (additions, value bases): the one of the lowest addition.
    // The movement report asks once per item, and the index of the assets by code
    // (RegBemPorCodigo) answers each call. A database made before that index existed has none
    // until a server that may write it opens it: there the first record of every code is read
    // in one pass and kept while the data is unchanged (in WAL mode, for the request's
    // snapshot), where the query would read the whole table at each call.
    HRESULT BuscaCodigo(const ChaveBem* chave, DWORD* idBem) override
    {
        return Leitura(28, [&](BancoSuite& banco) -> HRESULT {
            if (!chave || !idBem)
                return E_POINTER;
            const std::string codigo = TextoCampo(chave->CodBem, sizeof chave->CodBem);
            if (const auto primeiros = PrimeirosSemIndice(banco)) {
                const auto achado = primeiros->find(HexUtf8(codigo));
                *idBem = achado != primeiros->end() ? achado->second : 0;
                return S_OK;
            }
            *idBem = static_cast<DWORD>(
                banco.Escalar("SELECT IdBem FROM RegBem WHERE CodBem = ? ORDER BY Adicao, IdBem LIMIT 1", 0, codigo));
            return S_OK;
        });
    }

    HRESULT DefineFiltro(const RegFiltroBens* filtro) override
    {
        return Chamada(34, [&]() -> HRESULT {
            if (!filtro)
                return E_POINTER;
            filtro_ = *filtro;
            return S_OK;
        });
    }

    HRESULT QuantidadeMeses(const FaixaMeses* meses, DWORD* quantidade) override
    {
        if (!meses)
            return Chamada(35, [] { return E_POINTER; });
        mesesEntradas_ = *meses;
        calculosDosMeses_.Esquece();   // until the new selection is made
        return Leitura(35, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade)
                return E_POINTER;
            // Kept for the months while the data is unchanged, as the entries of slot 64.
            const auto primeiro = meses->Primeiro;
            const auto ultimo = meses->Ultimo;
            const auto ids = banco.Memoriza<std::vector<DWORD>>(
                "SelecaoMeses " + std::to_string(primeiro) + ' ' + std::to_string(ultimo), [&] {
                    return Inteiros<DWORD>(banco, std::string(kIdsDosMeses) + " ORDER BY IdCalculo", primeiro, ultimo);
                });
            selecao21_ = *ids;
            calculosDosMeses_.Seleciona(*ids, banco.VersaoParaLembrar());
            *quantidade = static_cast<DWORD>(selecao21_.size());
            return S_OK;
        });
    }

    // The account sums read every month record of the months selected (slot 35), in the
    // selection's order: those of an entry alone (no month record) fail, as read on their own.
    HRESULT LeCalculo(DWORD id, RegCalculoBem* calculo) override
    {
        return Leitura(36, [&](BancoSuite& banco) -> HRESULT {
            if (!calculo)
                return E_POINTER;
            return calculosDosMeses_.Le(banco, id, *calculo, "WHERE IdCalculo = ?", [&](auto& registros, auto& chaves) {
                banco.LeRegistrosEChaves(registros, chaves, "IdCalculo",
                                         "WHERE IdCalculo IN (" + std::string(kIdsDosMeses) + ") ORDER BY IdCalculo",
                                         mesesEntradas_.Primeiro, mesesEntradas_.Ultimo);
            });
        });
    }

    // The number of records and their greatest id: a change of the month records changes it.
    // Kept while the data is unchanged: the account sums ask before every sum they make.
    HRESULT LeCarimboCalculo(double* carimbo) override
    {
        return Leitura(37, [&](BancoSuite& banco) -> HRESULT {
            if (!carimbo)
                return E_POINTER;
            *carimbo = *banco.Memoriza<double>("CarimboCalculo", [&] {
                const auto quantidade = banco.Escalar("SELECT count(*) FROM RegCalculoBem", 0);
                const auto maior = banco.Escalar("SELECT max(IdCalculo) FROM RegCalculoBem", 0);
                return static_cast<double>(quantidade) * 4294967296.0 + static_cast<double>(maior);
            });
            return S_OK;
        });
    }
    // The search narrows the last slot 12 selection by the search fields whose bits are set
    // (the asset-list filters' bits): 8 encumbrance, 11 description (upper-cased contains), 12
    // complement (the same), 13 history code, 35 supplier, 53 asset type; the other search
    // fields are not served and select everything.
    HRESULT QuantidadePesquisa(const RegPesquisaBens* pesquisa, DWORD* quantidade) override
    {
        return Leitura(55, [&](BancoSuite& banco) -> HRESULT {
            if (!pesquisa || !quantidade)
                return E_POINTER;
            const bool guardados = RegistrosDaSelecao(banco);
            std::vector<DWORD> ficam;
            for (const DWORD id : selecao61_) {
                if (guardados) {
                    if (const auto achado = posicoesSelecao_.find(id); achado != posicoesSelecao_.end()) {
                        if (AtendePesquisa(*pesquisa, registrosSelecao_[achado->second]))
                            ficam.push_back(id);
                        continue;
                    }
                }
                const auto bem = banco.LeRegistro<RegBem>("WHERE IdBem = ?", id);
                if (bem && AtendePesquisa(*pesquisa, *bem))
                    ficam.push_back(id);
            }
            selecao61_ = std::move(ficam);
            adiante_ = {};
            *quantidade = static_cast<DWORD>(selecao61_.size());
            return S_OK;
        });
    }

    HRESULT DefineOrdem(BlocoOrdemBens ordem) override
    {
        return Chamada(59, [&] {
            ordem_ = ordem;
            return S_OK;
        });
    }

    HRESULT LeIdsSelecao(DWORD quantidade, DWORD* ids) override { return CopiaIds(61, selecao61_, quantidade, ids); }

    HRESULT LeAgregados(DWORD quantidade, ItemAgregado* itens) override
    {
        return EntregaLista(62, quantidade, itens, [&](BancoSuite&) {
            std::vector<ItemAgregado> agregados(selecao21_.size());
            for (std::size_t i = 0; i < agregados.size(); ++i)
                agregados[i].IdBem = selecao21_[i];
            return agregados;
        });
    }
    // The entries of the months of the last slot 35 call, read in one query and given in the
    // order of its selection (an id without an entry: a zeroed record).
    HRESULT LeValoresMes(DWORD quantidade, RegEntradaBem* valores) override
    {
        return Leitura(64, [&](BancoSuite& banco) -> HRESULT {
            if (!valores && quantidade > 0)
                return E_POINTER;
            const auto primeiro = mesesEntradas_.Primeiro;
            const auto ultimo = mesesEntradas_.Ultimo;
            // Kept for the months while the data is unchanged: a ledger asks once per branch.
            const auto entradas = banco.Memoriza<EntradasPorId>(
                "RegEntradaBem " + std::to_string(primeiro) + ' ' + std::to_string(ultimo), [&] {
                    Consulta consulta = banco.Prepara(
                        "SELECT IdCalculo FROM RegEntradaBem WHERE Mes BETWEEN ?1 AND ?2 ORDER BY IdCalculo");
                    consulta.LigaTodos(primeiro, ultimo);
                    std::vector<DWORD> ids;
                    while (consulta.Proxima())
                        ids.push_back(static_cast<DWORD>(consulta.Inteiro(0)));
                    auto lidas = banco.LeRegistros<RegEntradaBem>("WHERE Mes BETWEEN ?1 AND ?2 ORDER BY IdCalculo",
                                                                  primeiro, ultimo);
                    return EntradasPorId(std::move(ids), std::move(lidas));
                });
            const std::size_t n = std::min<std::size_t>(quantidade, selecao21_.size());
            for (std::size_t i = 0; i < n; ++i) {
                const RegEntradaBem* achada = entradas->Busca(selecao21_[i]);
                valores[i] = achada ? *achada : RegEntradaBem{};
            }
            return S_OK;
        });
    }
    HRESULT DefineTabelaPlano(DWORD, const void*) override { return Colchete(67); }
    HRESULT DefineTabelaGerencial(DWORD, const void*) override { return Colchete(68); }
    HRESULT Marca73() override { return Colchete(73); }

    HRESULT LeChave(DWORD idBem, ChaveBem* chave) override
    {
        return Leitura(74, [&](BancoSuite& banco) -> HRESULT {
            if (!chave)
                return E_POINTER;
            const auto bem = LeChaveEDatas(banco, idBem);
            if (!bem)
                return E_FAIL;
            *chave = bem->Chave();
            return S_OK;
        });
    }

    HRESULT Marca79() override { return Colchete(79); }
    HRESULT LeDatas(DWORD idBem, RegDatasBem* datas) override
    {
        return Leitura(80, [&](BancoSuite& banco) -> HRESULT {
            if (!datas)
                return E_POINTER;
            const auto bem = LeChaveEDatas(banco, idBem);
            if (!bem)
                return E_FAIL;
            RegDatasBem lidas{};
            lidas.DataInicioUso = bem->DataInicioUso;
            *datas = lidas;
            return S_OK;
        });
    }

    HRESULT LeBemPorPosicao(DWORD idBem, RegBem* bem) override
    {
        return Leitura(100, [&](BancoSuite& banco) -> HRESULT {
            if (!bem)
                return E_POINTER;
            if (RegistrosDaSelecao(banco)) {
                if (const auto selecionado = posicoesSelecao_.find(idBem); selecionado != posicoesSelecao_.end()) {
                    *bem = registrosSelecao_[selecionado->second];
                    return S_OK;
                }
            }
            const auto lido = banco.LeRegistro<RegBem>("WHERE IdBem = ?", idBem);
            if (!lido)
                return E_FAIL;
            *bem = *lido;
            return S_OK;
        });
    }

    HRESULT Prepara(DWORD) override { return Colchete(114); }
    HRESULT QuantidadeParcelas(DWORD idBem, DWORD* quantidade) override
    {
        return Seleciona(132, selecao21_, quantidade, "SELECT Id FROM RegParcelaBem WHERE IdBem = ? ORDER BY Ordem, Id",
                         idBem);
    }

    HRESULT LeParcela(DWORD id, RegParcelaBem* parcela) override { return LeUm(133, parcela, "WHERE Id = ?", id); }
    // Kept while the data is unchanged: every load counts before it reads the list, and the
    // count walks the whole table.
    HRESULT QuantidadeLista(DWORD* quantidade) override
    {
        return Leitura(145, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade)
                return E_POINTER;
            constexpr const char* kContagem = "SELECT count(*) FROM RegBem";
            const std::int64_t n = banco.VersaoParaLembrar() == 0
                                       ? banco.Escalar(kContagem, 0)
                                       : *banco.Memoriza<std::int64_t>("RegBem count(*)",
                                                                       [&] { return banco.Escalar(kContagem, 0); });
            *quantidade = Conta<DWORD>(static_cast<std::size_t>(n));
            return S_OK;
        });
    }

    HRESULT LeLista(DWORD quantidade, RegBemCompleto* bens) override
    {
        return Leitura(146, [&](BancoSuite& banco) -> HRESULT {
            if (!bens && quantidade > 0)
                return E_POINTER;
            EscreveLista(banco, 0, quantidade, bens);
            return S_OK;
        });
    }

    HRESULT LeParteLista(DWORD primeiro, DWORD quantidade, RegBemCompleto* bens, DWORD* lidos) override
    {
        return Leitura(147, [&](BancoSuite& banco) -> HRESULT {
            if (!lidos || (!bens && quantidade > 0))
                return E_POINTER;
            *lidos = static_cast<DWORD>(EscreveLista(banco, primeiro, quantidade, bens));
            return S_OK;
        });
    }

    // A listing of a million assets reads its list once and keeps only what its order needs:
    // the whole table, kept for slot 147, would be the largest part of its memory.
    HRESULT LeParteListaDeUmaVez(DWORD primeiro, DWORD quantidade, RegBemCompleto* bens, DWORD* lidos) override
    {
        return Leitura(148, [&](BancoSuite& banco) -> HRESULT {
            if (!lidos || (!bens && quantidade > 0))
                return E_POINTER;
            const std::uint64_t versao = banco.VersaoParaLembrar();
            const bool emSequencia = seguinte_.Continua(primeiro, versao);
            if (!emSequencia || banco.JaMemorizado<BensLidos>("RegBem")) {
                seguinte_ = {};
                *lidos = static_cast<DWORD>(EscreveLista(banco, primeiro, quantidade, bens));
                return S_OK;
            }
            lidos_ = nullptr;
            semCiap_ = nullptr;
            seguinte_.versao = 0;
            const std::int64_t depois = seguinte_.Depois(primeiro);
            const std::size_t n = banco.PassaSemGuardarPaginas([&] { return EscreveParte(banco, depois, quantidade, bens); });
            *lidos = static_cast<DWORD>(n);
            if (n > 0)
                seguinte_ = {versao, primeiro + n, std::int64_t{bens[n - 1].IdBem}};
            return S_OK;
        });
    }

    HRESULT RecebeErro(const char* texto) override
    {
        return Chamada(152, [&]() -> HRESULT {
            if (!texto)
                return E_POINTER;
            std::lock_guard trava(g_erroMutex);
            g_ultimoErro = std::string(texto, ::strnlen(texto, 256));
            return S_OK;
        });
    }

    HRESULT LeBemCalculo(WORD* naoEncontrado, LONG /*reservado*/, DWORD idBem, RegBem* bem) override
    {
        return Leitura(155, [&](BancoSuite& banco) -> HRESULT {
            if (!naoEncontrado || !bem)
                return E_POINTER;
            // A test may make the call succeed with a found word of its own (InjectCallStatus).
            WORD injetado = 0;
            DWORD injetado2 = 0;
            if (ProximoStatusInjetado(kClsid, 155, injetado, injetado2)) {
                *naoEncontrado = injetado;
                return S_OK;
            }
            const auto lido = banco.LeRegistro<RegBem>("WHERE IdBem = ?", idBem);
            *naoEncontrado = lido ? 0 : 1;
            if (!lido)
                return E_FAIL;
            *bem = *lido;
            return S_OK;
        });
    }

    HRESULT LeBemDaLista(const RegBemCompleto* bemCompleto, RegBem* bem) override
    {
        if (!bemCompleto)
            return Chamada(178, [] { return E_POINTER; });
        const DWORD id = bemCompleto->IdBem;
        const HRESULT hr = LeRegistroBem(178, id, bem);
        if (hr != S_OK)
            return hr;
        bool semCiap = false;
        if (lidos_)
            semCiap = std::binary_search(semCiap_->begin(), semCiap_->end(), id);
        else if (semCiapDoBloco_)
            semCiap = *semCiapDoBloco_;
        else
            semCiap = sessao_.Banco().Escalar("SELECT count(*) FROM BemSemCiap WHERE IdBem = ?", 0, id) > 0;
        return semCiap ? kCiapAusente : S_OK;
    }

    HRESULT AnunciaBens(DWORD quantidade, const DWORD* ids, DWORD seguintes, const DWORD* idsSeguintes) override
    {
        return Leitura(179, [&](BancoSuite& banco) -> HRESULT {
            if ((!ids && quantidade > 0) || (!idsSeguintes && seguintes > 0))
                return E_POINTER;
            anunciados_.Anuncia(banco, {ids, quantidade}, {idsSeguintes, seguintes});
            return S_OK;
        });
    }

    HRESULT LeHistoricoPisCofins(DWORD chave, WORD* reservado, WORD* quantidade,
                                 ItemHistoricoPisCofins** itens) override
    {
        return Leitura(186, [&](BancoSuite& banco) -> HRESULT {
            if (!reservado)
                return E_POINTER;
            const auto lidos = banco.LeRegistros<ItemHistoricoPisCofins>("WHERE ChaveBem = ? ORDER BY Ordem", chave);
            const HRESULT hr = EntregaEmMemoriaTarefa(lidos, quantidade, itens);
            if (SUCCEEDED(hr))
                *reservado = 0;
            return hr;
        });
    }

private:
    // The asset-list records from the `primeiro`-th one on (at most `quantidade`) into `bens`,
    // built from the whole asset table (kept in lidos_ for slots 10 and 178); how many.
    std::size_t EscreveLista(BancoSuite& banco, std::size_t primeiro, std::size_t quantidade, RegBemCompleto* bens)
    {
        lidos_ = banco.Memoriza<BensLidos>(
            "RegBem", [&] { return LeTodosPorChave<RegBem, RegistrosCompactosPorChave>(banco, "IdBem", "", "IdBem"); });
        semCiap_ = banco.Memoriza<std::vector<DWORD>>(
            "BemSemCiap", [&] { return Inteiros<DWORD>(banco, "SELECT IdBem FROM BemSemCiap ORDER BY IdBem"); });
        const auto complementos =
            banco.Memoriza<BancoSuite::RegistrosGrandes<ComplementoListaBem>>("ComplementoListaBem", [&] {
                BancoSuite::RegistrosGrandes<ComplementoListaBem> lidos;
                banco.LeTabelaInteira(lidos, "IdBem", "", "IdBem");
                return lidos;
            });
        const std::size_t total = lidos_->registros.size();
        if (primeiro >= total)
            return 0;
        const std::size_t n = std::min(quantidade, total - primeiro);
        RegBem bem;
        lidos_->registros.Le(primeiro, bem);
        // The complements are in id order, as the records: the first one of the part is found
        // by a search, the next ones by walking on.
        auto complemento = std::lower_bound(complementos->begin(), complementos->end(), DWORD{bem.IdBem},
                                            [](const ComplementoListaBem& c, DWORD id) { return c.IdBem < id; });
        for (std::size_t i = 0; i < n; ++i) {
            lidos_->registros.Le(primeiro + i, bem);
            bens[i] = ListaDoBem(bem);
            const DWORD id = bens[i].IdBem;
            while (complemento != complementos->end() && complemento->IdBem < id)
                ++complemento;
            if (complemento != complementos->end() && complemento->IdBem == id)
                Completa(bens[i], *complemento);
        }
        return n;
    }

    // The asset-list records of the assets after id `depois` (at most `quantidade`), in id
    // order, into `bens`, read from the database; how many. The records are those of
    // EscreveLista at the same places.
    std::size_t EscreveParte(const BancoSuite& banco, std::int64_t depois, std::size_t quantidade, RegBemCompleto* bens)
    {
        if (quantidade == 0)
            return 0;
        Consulta consulta = banco.Prepara(std::string("SELECT * FROM ") + RecordTableOf<RegBem>().name +
                                          " WHERE IdBem > ? ORDER BY IdBem LIMIT ?");
        consulta.LigaTodos(depois, static_cast<std::int64_t>(quantidade));
        const RecordBuilder& construtor = consulta.Construtor(RecordTableOf<RegBem>());
        // The part's records stay as a block announced (slot 179): a load asks slot 10 for
        // some of the assets of the part it filters.
        auto a = std::make_shared<BlocoAnunciado>();
        std::size_t n = 0;
        while (n < quantidade && consulta.Proxima()) {
            a->registros.emplace_back();
            construtor.Build(a->registros.back());
            bens[n] = ListaDoBem(a->registros.back());
            a->ids.push_back(DWORD{bens[n].IdBem});   // a packed field, copied
            a->indices.push_back(static_cast<std::int32_t>(n));
            ++n;
        }
        if (n == 0) {
            anunciados_.Define(nullptr);
            return 0;
        }
        Consulta marcas = banco.Prepara("SELECT IdBem FROM BemSemCiap WHERE IdBem BETWEEN ? AND ? ORDER BY IdBem");
        marcas.LigaTodos(std::int64_t{a->ids.front()}, std::int64_t{a->ids.back()});
        while (marcas.Proxima())
            a->semCiap.push_back(static_cast<DWORD>(marcas.Inteiro(0)));
        a->versao = banco.VersaoParaLembrar();
        anunciados_.Define(std::move(a));
        const std::vector<ComplementoListaBem> complementos = banco.LeRegistros<ComplementoListaBem>(
            "WHERE IdBem BETWEEN ? AND ? ORDER BY IdBem", std::int64_t{bens[0].IdBem}, std::int64_t{bens[n - 1].IdBem});
        auto complemento = complementos.begin();
        for (std::size_t i = 0; i < n; ++i) {
            const DWORD id = bens[i].IdBem;
            while (complemento != complementos.end() && complemento->IdBem < id)
                ++complemento;
            if (complemento != complementos.end() && complemento->IdBem == id)
                Completa(bens[i], *complemento);
        }
        return n;
    }

    // What the list complement adds to an asset-list record.
    static void Completa(RegBemCompleto& bem, const ComplementoListaBem& complemento)
    {
        // Packed records: the amounts are copied by their integers.
        bem.Valor2.int64 = complemento.Valor2.int64;
        bem.ValorIndice1.int64 = complemento.ValorIndice1.int64;
        bem.ValorEmIndice.int64 = complemento.ValorEmIndice.int64;
        bem.ValorIndice2.int64 = complemento.ValorIndice2.int64;
        bem.DepreciacaoEmIndice.int64 = complemento.DepreciacaoEmIndice.int64;
    }

    // The records and CIAP marks of a block's assets.
    struct BlocoAnunciado {
        std::uint64_t versao = 0;
        std::vector<DWORD> ids;
        std::vector<std::int32_t> indices;   // into registros, -1: no row
        std::vector<RegBem> registros;
        std::vector<DWORD> semCiap;          // the ids marked, in increasing order
    };
    static void LeBlocoAnunciado(const BancoSuite& banco, BlocoAnunciado& a)
    {
        a.indices.assign(a.ids.size(), -1);
        std::size_t proximo = 0;
        banco.PorIds(std::string("SELECT * FROM ") + RecordTableOf<RegBem>().name, "IdBem", " ORDER BY IdBem", a.ids,
                     [&](Consulta& consulta) {
                         a.registros.emplace_back();
                         consulta.Construtor(RecordTableOf<RegBem>()).Build(a.registros.back());
                         const DWORD id = a.registros.back().IdBem;   // a packed field, copied
                         while (proximo < a.ids.size() && a.ids[proximo] < id)
                             ++proximo;
                         if (proximo < a.ids.size() && a.ids[proximo] == id)
                             a.indices[proximo] = static_cast<std::int32_t>(a.registros.size() - 1);
                     });
        banco.PorIds("SELECT IdBem FROM BemSemCiap", "IdBem", " ORDER BY IdBem", a.ids,
                     [&](Consulta& consulta) { a.semCiap.push_back(static_cast<DWORD>(consulta.Inteiro(0))); });
    }

    // The full record of an asset: from the records of the last slot 146 when it read them,
    // else from the last block announced (slot 179) when it is of it, with its CIAP mark for
    // slot 178 (semCiapDoBloco_), else from the database.
    HRESULT LeRegistroBem(int slot, DWORD idBem, RegBem* bem)
    {
        semCiapDoBloco_.reset();
        return Leitura(slot, [&](BancoSuite& banco) -> HRESULT {
            if (!bem)
                return E_POINTER;
            if (lidos_) {
                // The search runs over the ids alone, a few hundred kilobytes that stay in the
                // cache, where one over the records themselves met a cache miss at each step.
                // A load asks for its assets mostly in increasing order (LowerBoundAPartir).
                return lidos_->Procura(idBem, dicaLidos_, *bem) ? S_OK : E_FAIL;
            }
            if (const BlocoAnunciado* a = anunciados_.Atual(banco)) {
                const std::ptrdiff_t posicao = BlocosAnunciados<BlocoAnunciado>::Posicao(*a, idBem);
                const std::int32_t indice = posicao < 0 ? -1 : a->indices[static_cast<std::size_t>(posicao)];
                if (indice >= 0) {
                    *bem = a->registros[static_cast<std::size_t>(indice)];
                    semCiapDoBloco_ = std::binary_search(a->semCiap.begin(), a->semCiap.end(), idBem);
                    return S_OK;
                }
            }
            if (LeBemAdiante(banco, idBem, *bem))
                return S_OK;
            auto registro = banco.LeRegistro<RegBem>("WHERE IdBem = ?", idBem);
            if (!registro)
                return E_FAIL;
            *bem = *registro;
            return S_OK;
        });
    }

    // A listing reads the assets of its slot 12 selection one by one, in the selection's
    // order, and a query per asset costs several times what building its record does. The
    // selection's next ids are read ahead, a block of them in one query, kept for the data
    // version they were read at (none where the file has no version). False where the asset
    // is not the next of the selection nor in the block (a read out of order, an id of no
    // selection): the caller reads it alone.
    bool LeBemAdiante(const BancoSuite& banco, DWORD idBem, RegBem& bem)
    {
        const std::uint64_t versao = banco.VersaoParaLembrar();
        if (versao == 0)
            return false;
        Adiante& a = adiante_;
        if (a.versao != versao)
            a.indices.clear();
        // Where the id is in the selection: the next one asked for, or one a few places on
        // (the caller left some out).
        const std::size_t fim = std::min(selecao61_.size(), a.proxima + kBlocoAdiante);
        std::size_t posicao = a.proxima;
        while (posicao < fim && selecao61_[posicao] != idBem)
            ++posicao;
        if (posicao == fim)
            return false;
        a.proxima = posicao + 1;
        // The first few alone: a card reads one asset of a selection of the whole company.
        if (a.pedidas < kSozinhas) {
            ++a.pedidas;
            return false;
        }
        if (posicao < a.inicio || posicao >= a.inicio + a.indices.size()) {
            LeBlocoAdiante(banco, posicao);
            a.versao = versao;
        }
        const std::int32_t indice = a.indices[posicao - a.inicio];
        if (indice < 0)
            return false;
        bem = a.registros[static_cast<std::size_t>(indice)];
        return true;
    }

    // The records of the selection's ids from `inicio` on (kBlocoAdiante of them), in one
    // query; an id without a row has no record (index -1).
    void LeBlocoAdiante(const BancoSuite& banco, std::size_t inicio)
    {
        Adiante& a = adiante_;
        a.indices.clear();
        a.registros.clear();
        a.inicio = inicio;
        const std::size_t n = std::min(kBlocoAdiante, selecao61_.size() - inicio);
        std::vector<std::pair<DWORD, std::size_t>> ordem(n);
        for (std::size_t i = 0; i < n; ++i)
            ordem[i] = {selecao61_[inicio + i], i};
        std::sort(ordem.begin(), ordem.end());
        a.indices.assign(n, -1);
        a.registros.reserve(n);
        banco.PorGruposDeIds(std::string("SELECT * FROM ") + RecordTableOf<RegBem>().name + " WHERE IdBem IN ", "",
                             std::span<const DWORD>(selecao61_).subspan(inicio, n), [&](Consulta& consulta) {
                                 a.registros.emplace_back();
                                 consulta.Construtor(RecordTableOf<RegBem>()).Build(a.registros.back());
                                 const DWORD id = a.registros.back().IdBem;   // a packed field, copied
                                 const auto achado = std::lower_bound(ordem.begin(), ordem.end(),
                                                                      std::pair<DWORD, std::size_t>{id, 0});
                                 if (achado != ordem.end() && achado->first == id)
                                     a.indices[achado->second] = static_cast<std::int32_t>(a.registros.size() - 1);
                             });
    }

    // A query of one group (ColunaDoGrupo) as the query of all its groups: each row its group
    // value and its id, in the selection's order, and the name it is known by (its text and
    // the values bound to it). None for a query of no group.
    struct SemGrupo {
        std::int64_t grupo = 0;   // the group the query asked for
        std::string sql;
        std::vector<std::int64_t> valores;
        std::string nome;
    };

    // The ids of a group's selection (slot 12 for one branch, account, plant or location) for
    // every group of the column, by group value in increasing order, each in the selection's
    // order, from the group's query without its group (ConsultaSemGrupo). A listing asks for
    // its groups in turn, and each group's query reads its assets' rows and sorts them (a
    // branch's reads every asset's row to find its branch): once a stand-in has asked for a
    // second group of the same query, one query reads them all, kept while the data is
    // unchanged. Null for the first group asked for (a request for one group reads that group
    // only) or where nothing can be kept: the caller queries its group alone.
    using IdsPorGrupo = std::vector<std::pair<std::int64_t, std::vector<DWORD>>>;
    std::shared_ptr<const IdsPorGrupo> SelecaoPorGrupo(const BancoSuite& banco, const SemGrupo& semGrupo)
    {
        if (banco.VersaoParaLembrar() == 0)
            return nullptr;
        const std::string& nome = semGrupo.nome;
        if (auto guardado = banco.JaMemorizado<IdsPorGrupo>(nome))
            return guardado;
        if (nome != ultimaSemGrupo_) {
            ultimaSemGrupo_ = nome;
            return nullptr;
        }
        return banco.MemorizaSeCouber<IdsPorGrupo>(nome, [&] {
            std::map<std::int64_t, std::vector<DWORD>> lidos;
            Consulta selecao = banco.Prepara(semGrupo.sql);
            LigaValores(selecao, semGrupo.valores);
            while (selecao.Proxima())
                lidos[selecao.Inteiro(0)].push_back(static_cast<DWORD>(selecao.Inteiro(1)));
            IdsPorGrupo grupos;
            grupos.reserve(lidos.size());
            for (auto& [grupo, ids] : lidos) {
                ids.shrink_to_fit();
                grupos.emplace_back(grupo, std::move(ids));
            }
            return grupos;
        });
    }

    std::optional<SemGrupo> ConsultaSemGrupo(const RegConsultaBens& consulta) const
    {
        SemGrupo semGrupo;
        const char* coluna = ColunaDoGrupo(consulta, semGrupo.grupo);
        std::string condicao;
        if (!coluna || !CondicaoDaConsulta(consulta, condicao, semGrupo.valores, true))
            return std::nullopt;
        CondicaoDoFiltro(condicao);
        // "Coluna = ?" selects only a whole number equal to the group's.
        semGrupo.sql = std::string("SELECT ") + coluna + ", IdBem FROM RegBem WHERE typeof(" + coluna +
                       ") = 'integer'" + condicao + Ordem();
        semGrupo.nome = "RegBem por grupo\n" + semGrupo.sql;
        for (const std::int64_t v : semGrupo.valores)
            (semGrupo.nome += ' ') += std::to_string(v);
        return semGrupo;
    }

    // A second group of the selection asked for last (another account, branch, plant or
    // location, the rest the same): the report goes through the company group by group, and
    // each group's rows lie all over the tables, which the connection's page cache then holds
    // for the company's size (BancoSuite::GuardaPaginasDaEmpresa).
    void PaginasNoSegundoGrupo(const BancoSuite& banco, const std::optional<SemGrupo>& semGrupo)
    {
        if (!semGrupo)
            return;
        if (consultaDoGrupo_ && semGrupo->nome == *consultaDoGrupo_ && semGrupo->grupo != grupoAnterior_)
            banco.GuardaPaginasDaEmpresa();
        consultaDoGrupo_ = semGrupo->nome;
        grupoAnterior_ = semGrupo->grupo;
    }

    static void LigaValores(Consulta& consulta, const std::vector<std::int64_t>& valores)
    {
        for (std::size_t i = 0; i < valores.size(); ++i)
            consulta.Liga(static_cast<int>(i + 1), valores[i]);
    }

    // The records of the last slot 12 selection, for the reads that go through all of them
    // (slots 100 and 55): read in one pass at the first of those reads, while the data is
    // what the selection was made of, and kept until the next selection. Whoever reads only
    // the ids (the asset card over a whole company) never has them built. False when they are
    // not to be had: a stale selection, an empty one, a database without a data version.
    bool RegistrosDaSelecao(BancoSuite& banco)
    {
        if (versaoSelecao_ == 0 || selecao61_.empty() || banco.VersaoParaLembrar() != versaoSelecao_)
            return false;
        if (!registrosLidos_) {
            registrosLidos_ = true;
            registrosPedidos_ = true;
            // A second query without the order: sorting whole records costs more than a
            // second pass.
            Consulta registros = banco.Prepara("SELECT * FROM RegBem WHERE 1" + condicaoSelecao_);
            LigaValores(registros, valoresSelecao_);
            const RecordBuilder& construtor = registros.Construtor(RecordTableOf<RegBem>());
            posicoesSelecao_.reserve(selecao61_.size());
            while (registros.Proxima()) {
                RegBem& registro = registrosSelecao_.Novo();
                construtor.Build(registro);
                const DWORD id = registro.IdBem;   // a packed field, copied
                posicoesSelecao_.emplace(id, registrosSelecao_.Quantidade() - 1);
            }
        }
        return !posicoesSelecao_.empty();
    }

    // The selection of the last slot 12 and its records in one pass over its rows, where the
    // ordered query and then that of the records (RegistrosDaSelecao) read each row twice: an
    // account's rows lie all over a large table, and between the two passes its pages leave
    // the page cache. The rows come in the order of the index, each with its sort keys; the
    // positions are then sorted by those keys as the query's ORDER BY sorts them (Ordem): the
    // code by its bytes (hex of its UTF-8 text: the same order, the shorter first), the
    // numbers as numbers, the id last, unique. A key of another type (NULL, a real, a text
    // where a number belongs) has an order of its own in SQLite: false, nothing kept, and the
    // caller runs the ordered query. False too where records cannot be kept (no data version).
    bool SelecionaComRegistros(BancoSuite& banco)
    {
        if (versaoSelecao_ == 0)
            return false;
        // The columns of the order, each once (a repeated one decides nothing more).
        std::vector<std::string> colunas;
        const auto acrescenta = [&](const char* coluna) {
            if (std::find(colunas.begin(), colunas.end(), coluna) == colunas.end())
                colunas.emplace_back(coluna);
        };
        for (WORD chave : ordem_.Chaves)
            if (const char* coluna = ColunaDaChave(chave))
                acrescenta(coluna);
        for (const char* coluna : {"CodBem", "Adicao", "Tipo", "IdBem"})
            acrescenta(coluna);
        std::string sql = "SELECT *";
        std::string tipos;
        for (std::size_t k = 0; k < colunas.size(); ++k) {
            const bool texto = colunas[k] == "CodBem";
            sql += ", " + (texto ? "hex(" + colunas[k] + ")" : colunas[k]) + " AS QkChaveOrdem" + std::to_string(k);
            tipos += std::string(k == 0 ? "" : " AND ") + "typeof(" + colunas[k] + ") = '" +
                     (texto ? "text" : "integer") + "'";
        }
        sql += ", (" + tipos + ") AS QkChavesSimples FROM RegBem WHERE 1" + condicaoSelecao_;
        Consulta registros = banco.Prepara(sql);
        LigaValores(registros, valoresSelecao_);
        const int simples = registros.Indice("QkChavesSimples");
        std::vector<int> indices;
        for (std::size_t k = 0; k < colunas.size(); ++k)
            indices.push_back(registros.Indice("QkChaveOrdem" + std::to_string(k)));
        // Per row, its numbers (the code's place holds 0) and its code's text. A record the
        // table cannot fill is the records' read's fault to report (RegistrosDaSelecao): the
        // ordered query gives the selection.
        const std::size_t n = colunas.size();
        const auto codigo = static_cast<std::size_t>(std::find(colunas.begin(), colunas.end(), "CodBem") - colunas.begin());
        // Room for as many rows as the largest selection read so far.
        const std::size_t previstas = registrosSelecao_.Capacidade();
        std::vector<std::int64_t> numeros;
        numeros.reserve(previstas * n);
        std::string textos;                  // the codes one after the other
        std::vector<std::size_t> inicios{0};   // where each ends the one before
        inicios.reserve(previstas + 1);
        bool simplesTodas = true;
        try {
            const RecordBuilder& construtor = registros.Construtor(RecordTableOf<RegBem>());
            while (simplesTodas && registros.Proxima()) {
                simplesTodas = registros.Inteiro(simples) == 1;
                if (!simplesTodas)
                    break;
                construtor.Build(registrosSelecao_.Novo());
                for (std::size_t k = 0; k < n; ++k)
                    numeros.push_back(k == codigo ? 0 : registros.Inteiro(indices[k]));
                textos += registros.Texto(indices[codigo]);
                inicios.push_back(textos.size());
            }
        } catch (const ColumnFault&) {
            simplesTodas = false;
        }
        if (!simplesTodas) {
            registrosSelecao_.Limpa();
            return false;
        }
        const std::size_t linhas = registrosSelecao_.Quantidade();
        std::vector<std::size_t> ordem(linhas);
        for (std::size_t i = 0; i < linhas; ++i)
            ordem[i] = i;
        std::sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
            for (std::size_t k = 0; k < n; ++k) {
                if (k == codigo) {
                    const std::string_view ta(textos.data() + inicios[a], inicios[a + 1] - inicios[a]);
                    const std::string_view tb(textos.data() + inicios[b], inicios[b + 1] - inicios[b]);
                    if (const int c = ta.compare(tb); c != 0)
                        return c < 0;
                } else if (numeros[a * n + k] != numeros[b * n + k]) {
                    return numeros[a * n + k] < numeros[b * n + k];
                }
            }
            return false;
        });
        // The keys go before the ids are laid out.
        numeros = {};
        textos = {};
        inicios = {};
        selecao61_.reserve(linhas);
        posicoesSelecao_.reserve(linhas);
        for (std::size_t i = 0; i < linhas; ++i) {
            const DWORD naOrdem = registrosSelecao_[ordem[i]].IdBem;   // packed fields, copied
            selecao61_.push_back(naOrdem);
            const DWORD id = registrosSelecao_[i].IdBem;
            posicoesSelecao_.emplace(id, i);
        }
        registrosLidos_ = true;
        return true;
    }

    // What the query selects, by the kind at +2 with its companion fields; false for a kind
    // no caller sends. The ranges and the transfer period apply to every kind when set.
    // `semGrupo`: without the group's own term (ColunaDoGrupo).
    static bool CondicaoDaConsulta(const RegConsultaBens& consulta, std::string& sql,
                                   std::vector<std::int64_t>& valores, bool semGrupo = false)
    {
        auto condicao = [&](const char* texto, std::int64_t valor) {
            sql += texto;
            valores.push_back(valor);
        };
        switch (consulta.Selecao) {
        case 29:   // branch listing
            if (consulta.Filial != 0 && !semGrupo)
                condicao(" AND Filial = ?", consulta.Filial);
            break;
        case 30:   // asset card (acquired up to the end of its last month), assets with agregados
            if (consulta.DataCalculo != 0) {
                const WORD ultimoDia = MaParaDma(31, consulta.DataCalculo);
                condicao(" AND DataAquisicao <= ?", ultimoDia);
            }
            // The person responsible: the requester of the asset's location.
            if (consulta.Responsavel != 0)
                condicao(" AND Local IN (SELECT Numero FROM ItemPlantaLocal WHERE Tipo = 1 AND IdRequerente = ?)",
                         consulta.Responsavel);
            break;
        case 5:
        case 31:   // one Plano Patrimonial account
            CondicaoDaConta(consulta, sql, valores, semGrupo);
            break;
        case 7:
        case 21:
        case 22:
            if (!semGrupo) {
                std::int64_t grupo = 0;
                (((sql += " AND ") += ColunaDoGrupo(consulta, grupo)) += " = ?");
                valores.push_back(grupo);
            }
            break;
        default:
            return false;
        }
        if (!LimiteAberto(consulta.BemInicial))
            condicao(" AND IdBem >= ?", consulta.BemInicial);
        if (!LimiteAberto(consulta.BemFinal))
            condicao(" AND IdBem <= ?", consulta.BemFinal);
        if (!LimiteAberto(consulta.EspecieInicial))
            condicao(" AND Especie >= ?", consulta.EspecieInicial);
        if (!LimiteAberto(consulta.EspecieFinal))
            condicao(" AND Especie <= ?", consulta.EspecieFinal);
        // Transfers asked for: assets with an active transfer in the period (an account
        // query with directions has set its own).
        if (Transferencias(consulta) && !ComDirecao(consulta)) {
            sql += " AND EXISTS (SELECT 1 FROM RegTransacao t WHERE t.IdBem = RegBem.IdBem AND (t.Atributos & 1) = 1"
                   " AND ((t.Atributos >> 1) & 255) = 11 AND t.Data >= ? AND t.Data <= ?)";
            valores.push_back(consulta.DataInicial);
            valores.push_back(consulta.DataFinal != 0 ? consulta.DataFinal : 0xFFFF);
        }
        return true;
    }

    // The column whose one value a query selects (a branch, an account, a plant, a location)
    // and that value, or null for a query of no such group.
    static const char* ColunaDoGrupo(const RegConsultaBens& consulta, std::int64_t& valor)
    {
        switch (consulta.Selecao) {
        case 29:
            valor = consulta.Filial;
            return consulta.Filial != 0 ? "Filial" : nullptr;
        case 5:
        case 31:
            valor = IdDoGrupo(consulta);
            return Transferencias(consulta) && ComDirecao(consulta) ? nullptr : "ContaPatrimonial";
        case 7:
            valor = IdDoGrupo(consulta);
            return "ContaGerencial";
        case 21:
            valor = IdDoGrupo(consulta);
            return "Planta";
        case 22:
            valor = IdDoGrupo(consulta);
            return "Local";
        default:
            return nullptr;
        }
    }

    static bool Transferencias(const RegConsultaBens& consulta)
    {
        return (consulta.FiltroTransferencia & 32) != 0 && consulta.DataInicial != 0;
    }

    static bool ComDirecao(const RegConsultaBens& consulta)
    {
        return (consulta.Selecao == 5 || consulta.Selecao == 31) &&
               (consulta.TransSaida != 0 || consulta.TransEntrada != 0);
    }

    // The assets of one Plano Patrimonial account. With transfers of the period asked for by
    // direction (+248 out of the account, +252 into it), the assets with an active transfer
    // of a direction asked for; those transferred out have left the account and are selected
    // all the same.
    static void CondicaoDaConta(const RegConsultaBens& consulta, std::string& sql, std::vector<std::int64_t>& valores,
                                bool semGrupo)
    {
        const std::int64_t conta = IdDoGrupo(consulta);
        if (!Transferencias(consulta) || !ComDirecao(consulta)) {
            if (semGrupo)
                return;
            sql += " AND ContaPatrimonial = ?";
            valores.push_back(conta);
            return;
        }
        const std::int64_t ultimo = consulta.DataFinal != 0 ? consulta.DataFinal : 0xFFFF;
        const auto transferencia = [&](const char* lado) {
            valores.insert(valores.end(), {conta, std::int64_t{consulta.DataInicial}, ultimo});
            return std::string("EXISTS (SELECT 1 FROM RegTransacao t WHERE t.IdBem = RegBem.IdBem AND (t.Atributos & 1) = 1"
                               " AND ((t.Atributos >> 1) & 255) = 11 AND t.") +
                   lado + " = ? AND t.Data >= ? AND t.Data <= ?)";
        };
        std::string direcoes;
        if (consulta.TransSaida != 0)
            direcoes = transferencia("ContaPatrimonialOrigem");
        if (consulta.TransEntrada != 0) {
            valores.push_back(conta);
            direcoes += std::string(direcoes.empty() ? "" : " OR ") + "(ContaPatrimonial = ? AND " +
                        transferencia("ContaPatrimonialDestino") + ")";
        }
        sql += " AND (" + direcoes + ")";
    }

    // The filter of slot 34: value bases VO, AD, LT, DE asked for (none: every base);
    // debit or credit alone; active assets only.
    void CondicaoDoFiltro(std::string& sql) const
    {
        std::string bases;
        for (int base = 0; base < 4; ++base)
            if ((filtro_.BasesValor & (0x10000000u << base)) != 0)
                bases += (bases.empty() ? "" : ", ") + std::to_string(base);
        if (!bases.empty())
            sql += " AND ((Tipo >> 8) & 255) IN (" + bases + ")";
        const bool debito = (filtro_.Situacao & 0x2) != 0;
        const bool credito = (filtro_.Situacao & 0x4) != 0;
        if (debito != credito)
            sql += std::string(" AND ") + kNatureza + (debito ? " = 2" : " <> 2");
        if ((filtro_.Situacao & 0x40) != 0)
            sql += " AND DataBaixa = 0";
        // The report of agregados: the assets that take part in an aggregation, as an
        // agregado or as a principal.
        if ((filtro_.BasesValor & kFiltroAgregados) != 0)
            sql += " AND (IdPrincipal <> 0 OR EXISTS (SELECT 1 FROM RegBem a WHERE a.IdPrincipal = RegBem.IdBem"
                   " AND a.IdBem <> RegBem.IdBem))";
    }

    // Whether an index of the asset table leads with the code (RegBemPorCodigo), so that a
    // look-up by code reads only its own rows. Asked of the schema, remembered with the version.
    static bool IndicePorCodigo(const BancoSuite& banco)
    {
        // Under the collation "CodBem = ?" compares with: an index on CodBem COLLATE NOCASE
        // does not answer it.
        return banco.Escalar("SELECT count(*) FROM pragma_index_list('RegBem') l, pragma_index_xinfo(l.name) c "
                             "WHERE l.partial = 0 AND c.seqno = 0 AND c.name = 'CodBem' AND c.coll = 'BINARY'",
                             0) > 0;
    }

    // The keys of slot 59 that name a column of the record, then code and addition, so that
    // the records of one code stay adjacent.
    std::string Ordem() const
    {
        std::string ordem = " ORDER BY ";
        for (WORD chave : ordem_.Chaves)
            if (const char* coluna = ColunaDaChave(chave))
                (ordem += coluna) += ", ";
        return ordem + "CodBem, Adicao, Tipo, IdBem";
    }

    // The key and start of use of asset `idBem`, or nothing when it does not exist. A ledger
    // asks slots 74 and 80 once per movement, and one SQLite read each would cost far more than
    // the answer: the columns of every asset are read in one query, ordered by id, kept for the
    // process while the data is unchanged (Memoriza) and held here with the file and data
    // version they belong to, so that a call costs one look at the version. A database without
    // a data version (0) keeps nothing: there the one asset is read.
    std::optional<ChaveEDatas> LeChaveEDatas(const BancoSuite& banco, DWORD idBem)
    {
        constexpr const char* kColunas = "IdBem, Atributos, CodBem, Tipo, DataInicioUso";
        const std::uint64_t versao = banco.Versao();
        if (versao == 0) {
            const auto bem = banco.LeColunas<RegBem>(kColunas, "WHERE IdBem = ?", idBem);
            if (!bem)
                return std::nullopt;
            return ChaveEDatasDe(*bem);
        }
        if (!chaves_ || versao != versaoChaves_ || banco.Caminho() != arquivoChaves_) {
            // Every asset's row: a pass over the whole table, through a small page cache.
            const auto leTodas = [&] {
                Consulta consulta = banco.Prepara(std::string("SELECT ") + kColunas + " FROM RegBem ORDER BY IdBem");
                const RecordBuilder& construtor = consulta.Construtor(RecordTableOf<RegBem>(), NeededColumns::Selected);
                // Room for them all at once: grown as they come, the list would at one moment
                // hold its old room and its new, half as much again at a million assets.
                std::vector<ChaveEDatas> lidas;
                lidas.reserve(static_cast<std::size_t>(banco.Escalar("SELECT count(*) FROM RegBem", 0)));
                RegBem bem;
                while (consulta.Proxima()) {
                    construtor.Build(bem);
                    lidas.push_back(ChaveEDatasDe(bem));
                }
                return lidas;
            };
            chaves_ = banco.Memoriza<std::vector<ChaveEDatas>>("ChaveEDatasBem",
                                                                [&] { return banco.PassaSemGuardarPaginas(leTodas); });
            // Read at this version or a later one.
            versaoChaves_ = versao;
            arquivoChaves_ = banco.Caminho();
        }
        const std::vector<ChaveEDatas>& chaves = *chaves_;
        if (chaves.empty())
            return std::nullopt;
        // The ids are unique and ascending: where they run without a gap (a company's ids
        // mostly do), an id's place is its distance from the first. A search would miss the
        // cache at most of its steps in a table of a million (a ledger asks once per movement,
        // in no order of ids).
        const DWORD primeiro = chaves.front().IdBem;
        if (static_cast<std::size_t>(chaves.back().IdBem - primeiro) + 1 == chaves.size()) {
            if (idBem < primeiro || idBem - primeiro >= chaves.size())
                return std::nullopt;
            return chaves[idBem - primeiro];
        }
        const auto achada = std::lower_bound(chaves.begin(), chaves.end(), idBem,
                                             [](const ChaveEDatas& c, DWORD id) { return c.IdBem < id; });
        if (achada == chaves.end() || achada->IdBem != idBem)
            return std::nullopt;
        return *achada;
    }

    // The first record of each code (lowest addition, then id), by the code's text as the
    // table holds it (UTF-8) in hexadecimal, as SQLite's hex() writes it: compared as the query
    // compares them, byte for byte.
    using PrimeiroDoCodigo = std::unordered_map<std::string, DWORD>;
    std::shared_ptr<const PrimeiroDoCodigo> primeirosNoInstantaneo_;   // of a WAL file, at instantaneoPrimeiros_
    std::uint64_t instantaneoPrimeiros_ = 0;
    std::string arquivoPrimeiros_;

    // Without an index by code, the first record of each code (by the hex of its UTF-8 text),
    // read once per data version, or for a WAL file once per snapshot of a request; null where
    // the index answers the look-up, or where nothing read can be kept.
    std::shared_ptr<const PrimeiroDoCodigo> PrimeirosSemIndice(const BancoSuite& banco)
    {
        const auto le = [&] {
            PrimeiroDoCodigo lidos;
            Consulta consulta = banco.Prepara(
                "SELECT hex(CodBem), IdBem FROM RegBem WHERE typeof(CodBem) = 'text' ORDER BY Adicao, IdBem");
            while (consulta.Proxima())
                lidos.emplace(consulta.Texto(0), static_cast<DWORD>(consulta.Inteiro(1)));
            return lidos;
        };
        if (banco.VersaoParaLembrar() != 0)
            return IndicePorCodigo(banco) ? nullptr
                                          : banco.Memoriza<PrimeiroDoCodigo>("RegBem primeiro por CodBem", le);
        const std::uint64_t instantaneo = banco.InstantaneoParaLembrar();
        if (instantaneo == 0)
            return nullptr;
        if (instantaneo != instantaneoPrimeiros_ || banco.Caminho() != arquivoPrimeiros_) {
            primeirosNoInstantaneo_ =
                IndicePorCodigo(banco) ? nullptr : std::make_shared<const PrimeiroDoCodigo>(le());
            instantaneoPrimeiros_ = instantaneo;
            arquivoPrimeiros_ = banco.Caminho();
        }
        return primeirosNoInstantaneo_;
    }

    // The records of the last slot 146 by id, kept compact (most of an asset's bytes are zero).
    using BensLidos = RegistrosCompactosPorChave<RegBem>;
    std::shared_ptr<const BensLidos> lidos_;
    std::shared_ptr<const std::vector<DWORD>> semCiap_;   // the marks read with them
    std::size_t dicaLidos_ = 0;   // where the last search of their ids ended
    RegFiltroBens filtro_{};
    BlocoOrdemBens ordem_{};
    std::vector<DWORD> selecao61_;   // of the last slot 12
    std::string ultimaSemGrupo_;     // the last group query asked for, without its group (SelecaoPorGrupo)
    std::optional<std::string> consultaDoGrupo_;   // that of the last slot 12, and its group (PaginasNoSegundoGrupo)
    std::int64_t grupoAnterior_ = 0;
    // Its records read ahead (LeBemAdiante): from position `inicio`, by their place there.
    static constexpr std::size_t kBlocoAdiante = 256;
    static constexpr std::size_t kSozinhas = 8;   // read alone before the first block
    struct Adiante {
        std::uint64_t versao = 0;    // the data version they were read at
        std::size_t inicio = 0;
        std::size_t proxima = 0;     // the position after the last one asked for
        std::size_t pedidas = 0;     // how many were asked for, up to kSozinhas
        std::vector<std::int32_t> indices;   // into registros, -1: no row
        std::vector<RegBem> registros;
    };
    Adiante adiante_;
    BlocosAnunciados<BlocoAnunciado> anunciados_{&LeBlocoAnunciado};   // of slot 179 (or the last slot 148 part)
    std::optional<bool> semCiapDoBloco_;   // the mark of the asset the last LeRegistroBem found there
    PartesEmSequencia seguinte_;   // of slot 148 while the list is read from the database
    std::string condicaoSelecao_;               // its condition and the values bound to it
    std::vector<std::int64_t> valoresSelecao_;
    std::uint64_t versaoSelecao_ = 0;           // the data version it was made at (0: none)
    bool registrosLidos_ = false;               // whether its records were read (RegistrosDaSelecao)
    bool registrosPedidos_ = false;             // whether those of an earlier one were
    RegistrosEmBlocos registrosSelecao_;        // its records, by
    std::unordered_map<DWORD, std::size_t> posicoesSelecao_;   // their ids
    // The ids of slot 35's selection: the month records' and the entries' of the months ?1..?2.
    static constexpr std::string_view kIdsDosMeses =
        "SELECT IdCalculo FROM RegCalculoBem WHERE Mes BETWEEN ?1 AND ?2 UNION "
        "SELECT IdCalculo FROM RegEntradaBem WHERE Mes BETWEEN ?1 AND ?2";
    std::vector<DWORD> selecao21_;   // of the last slot 13 or 35
    // The month records of the last slot 35 (of mesesEntradas_), read whole when they are read
    // in its order.
    SelecaoEmOrdem<RegCalculoBem> calculosDosMeses_;
    FaixaMeses mesesEntradas_{};     // the months of the last slot 35 call
    std::vector<DWORD> selecao14_;   // of the last slot 15
    std::shared_ptr<const std::vector<ChaveEDatas>> chaves_;   // of slots 74 and 80 (LeChaveEDatas)
    std::uint64_t versaoChaves_ = 0;
    std::string arquivoChaves_;
};

}   // namespace

std::optional<std::string> UltimoErroRecebido()
{
    std::lock_guard trava(g_erroMutex);
    return g_ultimoErro;
}

void LimpaUltimoErroRecebido()
{
    std::lock_guard trava(g_erroMutex);
    g_ultimoErro.reset();
}

HRESULT CriaBens(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CBens>(externo, iid, objeto);
}

}   // namespace qk::suite
