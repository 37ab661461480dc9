// Stand-in of the asset transactions server.
#include "idl/suite/ITransacoes.h"
#include "suite/BlocosAnunciados.h"
#include "suite/RegistrosCompactos.h"
#include "suite/RegistrosPorChave.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"
#include "suite/TabelasGuardadas.h"

#include "framework/DiaMesAno.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace qk::suite {

namespace {

// The kinds of each period list, as an SQL set.
constexpr const char* kBaixas = "(5, 6)";
constexpr const char* kVendas = "(7, 8)";
constexpr const char* kTransferencias = "(11)";
constexpr const char* kAglutinacoes = "(10, 20)";
constexpr const char* kDesmembramentos = "(9, 21, 22)";
// The type-'G' transactions: active transfers of the managerial account.
constexpr const char* kCondicaoTipoG =
    "WHERE (Atributos & 1) = 1 AND ((Atributos >> 1) & 255) = 11 AND (Atributos & 1024) <> 0";

// Every transaction of the company with its asset, in the order of an asset's selection
// (asset, day, id): read in one pass once many assets have been selected at one data version
// (CTransacoes::DaTabela) and kept until the data change. A listing selects nearly every
// asset and reads its transactions whole; one query for each of them cost more than reading
// the table once, and the next request over the same data reads nothing. The records are kept
// compact (most of a transaction's bytes are zero): a selection reads its asset's back. A
// table whose records would take more than the whole limit of what the process keeps is not
// read (`inteira` false): its assets are read one by one, as before.
struct TransacoesPorBem {
    bool inteira = false;
    RegistrosCompactosPorChave<RegTransacao> porBem;   // the records with the asset of each

    // The asset's records, in their selection order, into `destino`; `dica`: as FaixaDaChave.
    void DoBem(DWORD idBem, std::size_t& dica, std::vector<RegTransacao>& destino) const
    {
        const auto [primeira, quantas] = porBem.Faixa(idBem, dica);
        destino.resize(quantas);
        for (std::size_t i = 0; i < quantas; ++i)
            porBem.registros.Le(primeira + i, destino[i]);
    }
};

// The summary of every transaction (CTransacoes::LeTodosResumos), kept for the process under
// this name until the data change. Kept compact, as most of a summary's bytes are zero.
using Resumos = RegistrosCompactos<RegTransacaoCompleto>;
constexpr const char* kNomeResumos = "RegTransacaoCompleto";

// Whether a transaction's field (an element of it) is one its summary holds as the record does:
// the same width, read from the same column with the same checks (CopiaDoResumo).
bool DoResumo(std::string_view campo, std::size_t elemento)
{
    static constexpr std::string_view kCampos[] = {
        "Data",        "Atributos",   "FilialOrigem", "ContaPatrimonialOrigem", "ContaGerencialOrigem",
        "PlantaOrigem", "LocalOrigem", "ContaPatrimonialDestino", "Var1511"};
    if (campo == "Montantes")
        return elemento == 0 || elemento == 2;
    return std::find(std::begin(kCampos), std::end(kCampos), campo) != std::end(kCampos);
}

void CopiaDoResumo(const RegTransacaoCompleto& r, RegTransacao& t)
{
    static_assert(sizeof t.Data == sizeof r.Data && sizeof t.Atributos == sizeof r.Atributos &&
                  sizeof t.FilialOrigem == sizeof r.FilialOrigem &&
                  sizeof t.ContaPatrimonialOrigem == sizeof r.ContaPatrimonialOrigem &&
                  sizeof t.ContaGerencialOrigem == sizeof r.ContaGerencialOrigem &&
                  sizeof t.PlantaOrigem == sizeof r.PlantaOrigem && sizeof t.LocalOrigem == sizeof r.LocalOrigem &&
                  sizeof t.ContaPatrimonialDestino == sizeof r.ContaPatrimonialDestino &&
                  sizeof t.Var1511 == sizeof r.QuantidadeDesmembrada && sizeof t.Montantes[0] == sizeof r.Valor1);
    t.Data = r.Data;
    t.Atributos = r.Atributos;
    t.FilialOrigem = r.FilialOrigem;
    t.ContaPatrimonialOrigem = r.ContaPatrimonialOrigem;
    t.ContaGerencialOrigem = r.ContaGerencialOrigem;
    t.PlantaOrigem = r.PlantaOrigem;
    t.LocalOrigem = r.LocalOrigem;
    t.ContaPatrimonialDestino = r.ContaPatrimonialDestino;
    t.Var1511 = r.QuantidadeDesmembrada;
    // The amounts by their bytes: in the packed records they are not aligned as CY is.
    const auto montante = [&t, &r](std::size_t indice, std::size_t deResumo) {
        std::memcpy(reinterpret_cast<unsigned char*>(&t) + offsetof(RegTransacao, Montantes) + indice * sizeof(CY),
                    reinterpret_cast<const unsigned char*>(&r) + deResumo, sizeof(CY));
    };
    montante(0, offsetof(RegTransacaoCompleto, Valor1));
    montante(2, offsetof(RegTransacaoCompleto, Valor2));
}

// "SELECT <the columns of a transaction that its summary does not hold> FROM RegTransacao",
// IdBem, which orders the records, and IdTransacao, which finds each one's summary, among them.
const std::string& SelectSemResumo()
{
    static const std::string select = [] {
        std::string colunas;
        for (const FieldDesc& campo : RecordTableOf<RegTransacao>().fields)
            for (std::size_t elemento = 0; elemento < campo.count; ++elemento)
                if (!DoResumo(campo.name, elemento))
                    colunas.append(colunas.empty() ? "" : ", ").append(ColumnName(campo, elemento));
        return "SELECT " + colunas + " FROM RegTransacao";
    }();
    return select;
}

// Where each summary is, by its transaction's id.
class PosicaoDosResumos {
public:
    explicit PosicaoDosResumos(const Resumos& resumos)
    {
        ids_.resize(resumos.size());
        RegTransacaoCompleto r;
        for (std::size_t i = 0; i < resumos.size(); ++i) {
            resumos.Le(i, r);
            ids_[i] = r.IdTransacao;
        }
        ordenados_ = std::is_sorted(ids_.begin(), ids_.end());
    }
    // The position of `id`'s summary, or SIZE_MAX.
    std::size_t Procura(DWORD id) const
    {
        if (!ordenados_)
            return SIZE_MAX;
        const auto achado = std::lower_bound(ids_.begin(), ids_.end(), id);
        return achado != ids_.end() && *achado == id ? static_cast<std::size_t>(achado - ids_.begin()) : SIZE_MAX;
    }

private:
    std::vector<DWORD> ids_;
    bool ordenados_ = false;
};

// One transaction from the current row of SelectSemResumo(): its own columns, then those its
// summary holds; false when it has no summary of its own (another state of the table).
bool PreencheComResumo(Consulta& consulta, const Resumos& resumos, const PosicaoDosResumos& posicoes,
                       RegTransacao& transacao)
{
    consulta.Construtor(RecordTableOf<RegTransacao>(), NeededColumns::Selected).Build(transacao);
    const std::size_t posicao = posicoes.Procura(DWORD{transacao.IdTransacao});
    if (posicao == SIZE_MAX)
        return false;
    RegTransacaoCompleto resumo;
    resumos.Le(posicao, resumo);
    if (resumo.IdBem != transacao.IdBem)
        return false;
    CopiaDoResumo(resumo, transacao);
    return true;
}

// The transactions by asset from the summaries already kept at this data version and the
// columns they do not hold: a listing reads every summary first (the asset loader) and every
// transaction whole next, and the second read of the columns both hold cost as much as the
// rest. False, with `porBem` as it was, when a row has no summary of its own (they were not read
// at the same state): the caller reads the table whole.
bool LeComResumos(const BancoSuite& banco, const Resumos& resumos, RegistrosCompactosPorChave<RegTransacao>& porBem)
{
    const PosicaoDosResumos posicoes(resumos);
    std::atomic<bool> semResumo{false};
    RegistrosCompactosPorChave<RegTransacao> lidas;
    banco.LeConsultaCompacta<RegTransacao, std::int64_t>(
        lidas.registros, &lidas.chaves, SelectSemResumo(), "FROM RegTransacao", "IdBem", "", "IdBem, Data, IdTransacao",
        [&](Consulta& consulta, RegTransacao& transacao) {
            if (!PreencheComResumo(consulta, resumos, posicoes, transacao))
                semResumo.store(true, std::memory_order_relaxed);
        });
    if (semResumo.load() || lidas.registros.size() != resumos.size())
        return false;
    porBem = std::move(lidas);
    return true;
}

// Whether the table's records could be kept beside the other values at all: there are no more
// rows than rowids between the first and the last, and the rows are counted (a pass over an
// index) only where those could be too many. (Each end in a query of its own: SQLite finds a
// lone min() or max() at the end of the table, but scans the whole table for an expression
// of both.)
bool CabeNoLimite(const BancoSuite& banco)
{
    const std::uint64_t cabem = tabelas_guardadas::Limite() / sizeof(RegTransacao);
    const std::int64_t largura =
        banco.Escalar("SELECT (SELECT max(rowid) FROM RegTransacao) - (SELECT min(rowid) FROM RegTransacao) + 1", 0);
    if (largura >= 0 && static_cast<std::uint64_t>(largura) <= cabem)
        return true;
    const std::int64_t n = banco.Escalar("SELECT count(*) FROM RegTransacao", 0);
    return n >= 0 && static_cast<std::uint64_t>(n) <= cabem;
}

constexpr const char* kNomePorBem = "RegTransacao por bem";

// The transactions of every asset read in ranges of assets, in order, by a thread of its own
// while the report goes on with the assets already read, on a connection of its own at the
// request's state. A listing selects its assets in the order of their ids, or near it: one
// processor prints while another reads ahead, where a read of the whole table first would
// keep the printing waiting for all of it. While a range is left that no thread has taken, the
// asking thread, instead of waiting for the one it needs, reads that next range itself, on a
// connection opened for it at the same state and let go after it. In a rollback-journal file
// each connection holds its shared lock only while it reads a range: the reading thread takes
// its lock again, at the same state, for each range (RetomaLeitura) and lets its connection
// go after the last, so another program's commit waits no longer than one range's read; the
// read in ranges then fails (the state it read is gone), and the table is read as before.
// Once every range is read, the ranges are the whole table (Tabela), as TransacoesPorBem
// keeps it.
class TransacoesEmLeitura {
public:
    // Null when the read cannot be made so: fewer than two processors, no connections at the
    // request's state, a table small enough to read at once, rows whose asset is no integer.
    static std::unique_ptr<TransacoesEmLeitura> Inicia(const BancoSuite& banco, std::shared_ptr<const Resumos> resumos)
    {
        auto leitura = std::unique_ptr<TransacoesEmLeitura>(new TransacoesEmLeitura);
        auto leitores = banco.LeitoresNoEstado(1);
        if (leitores.size() != 1)
            return nullptr;
        leitura->leitor_ = std::move(leitores.front());
        // The state is the reader's (it holds it), and what is read is kept under it.
        leitura->marca_ = banco.MarcaAgora();
        try {
            const BancoSuite& leitor = *leitura->leitor_;
            const std::int64_t total = leitor.Escalar("SELECT count(*) FROM RegTransacao", -1);
            if (total < 0 || static_cast<std::uint64_t>(total) < 2 * BancoSuite::LinhasPorParte())
                return nullptr;
            const std::int64_t de = leitor.Escalar("SELECT min(IdBem) FROM RegTransacao", 0);
            const std::int64_t ate = leitor.Escalar("SELECT max(IdBem) FROM RegTransacao", 0);
            if (ate < de ||
                leitor.Escalar("SELECT count(*) FROM RegTransacao WHERE IdBem BETWEEN ? AND ?", -1, de, ate) != total)
                return nullptr;
            leitura->Corta(de, ate, static_cast<std::size_t>(total));
        } catch (const std::exception&) {
            return nullptr;
        }
        if (resumos) {
            leitura->posicoes_ = std::make_unique<PosicaoDosResumos>(*resumos);
            leitura->resumos_ = std::move(resumos);
        }
        leitura->sql_ = (leitura->resumos_ ? SelectSemResumo() : std::string("SELECT * FROM RegTransacao")) +
                        " WHERE IdBem BETWEEN ? AND ? ORDER BY IdBem, Data, IdTransacao";
        try {
            leitura->fundo_ = std::jthread([p = leitura.get()] {
                // Its lock taken again for each range after the first (RetomaLeitura).
                for (bool retoma = false; p->LeProxima(*p->leitor_, retoma); retoma = true) {
                }
                p->leitor_.reset();   // its read ends: its lock goes
            });
        } catch (const std::exception&) {
            return nullptr;
        }
        return leitura;
    }

    TransacoesEmLeitura(const TransacoesEmLeitura&) = delete;
    TransacoesEmLeitura& operator=(const TransacoesEmLeitura&) = delete;
    ~TransacoesEmLeitura()
    {
        parar_ = true;
        if (fundo_.joinable())
            fundo_.join();
    }

    // The asset's records, in their selection order, into `destino`; false when the read
    // failed (the caller then reads otherwise). `banco` is the request's connection.
    bool DoBem(const BancoSuite& banco, DWORD idBem, std::vector<RegTransacao>& destino)
    {
        const auto id = static_cast<std::int64_t>(idBem);
        if (faixas_.empty() || id < faixas_.front().de || id > faixas_.back().ate) {
            destino.clear();
            return true;
        }
        const auto depois = std::upper_bound(faixas_.begin(), faixas_.end(), id,
                                             [](std::int64_t chave, const Faixa& f) { return chave < f.de; });
        Faixa& faixa = *std::prev(depois);
        for (;;) {
            std::unique_lock trava(mutex_);
            if (falhou_)
                return false;
            if (faixa.estado == Estado::Lida)
                break;
            if ((faixa.estado == Estado::Lendo && proxima_ == faixas_.size()) || semLeitorProprio_) {
                cv_.wait(trava);
                continue;
            }
            trava.unlock();
            // A connection at the read's state, for the next range only: none (another state
            // reached) and the asking thread waits from now on.
            auto leitores = banco.LeitoresNoEstado(1);
            if (leitores.size() == 1 && banco.MarcaAgora() == marca_)
                LeProxima(*leitores.front());
            else
                semLeitorProprio_ = true;
        }
        // A range read is not written again.
        const auto [primeira, quantas] = faixa.lidas.Faixa(id, faixa.dica);
        destino.resize(quantas);
        for (std::size_t i = 0; i < quantas; ++i)
            faixa.lidas.registros.Le(primeira + i, destino[i]);
        return true;
    }

    // Once every range is read: the whole table, the ranges' records moved into it (this read
    // gives nothing more); null before.
    std::shared_ptr<TransacoesPorBem> Tabela()
    {
        {
            std::lock_guard trava(mutex_);
            if (falhou_ || lidas_ != faixas_.size())
                return nullptr;
        }
        if (fundo_.joinable())
            fundo_.join();
        auto tabela = std::make_shared<TransacoesPorBem>();
        std::size_t n = 0;
        for (const Faixa& faixa : faixas_)
            n += faixa.lidas.chaves.size();
        tabela->porBem.chaves.reserve(n);
        std::vector<RegistrosCompactos<RegTransacao>> registros;
        for (Faixa& faixa : faixas_) {
            tabela->porBem.chaves.insert(tabela->porBem.chaves.end(), faixa.lidas.chaves.begin(),
                                         faixa.lidas.chaves.end());
            registros.push_back(std::move(faixa.lidas.registros));
        }
        tabela->porBem.registros = RegistrosCompactos<RegTransacao>::Concatena(std::move(registros));
        tabela->porBem.IndexaLugares();
        tabela->inteira = true;
        faixas_.clear();
        return tabela;
    }

    // The state the read is of, as what is kept for it is marked.
    std::uint64_t Marca() const { return marca_; }

private:
    enum class Estado : std::uint8_t { Livre, Lendo, Lida };
    struct Faixa {
        std::int64_t de = 0;
        std::int64_t ate = 0;
        Estado estado = Estado::Livre;
        RegistrosCompactosPorChave<RegTransacao> lidas;
        std::size_t dica = 0;   // where the last asset asked for ended in it
    };
    // Thrown into a range's read when the read is given up.
    struct Parada {};

    TransacoesEmLeitura() = default;

    // [de, ate] cut into ranges of about as many assets each, some thousands of rows each.
    void Corta(std::int64_t de, std::int64_t ate, std::size_t total)
    {
        // 4,096 rows a range, fewer where a part holds fewer than four times that.
        const std::size_t porFaixa = std::clamp<std::size_t>(BancoSuite::LinhasPorParte() / 4, 1, 4096);
        for (const BancoSuite::Faixa& limites :
             BancoSuite::Corta({de, ate}, std::clamp<std::size_t>(total / porFaixa, 2, 256))) {
            Faixa faixa;
            faixa.de = limites.de;
            faixa.ate = limites.ate;
            faixas_.push_back(std::move(faixa));
        }
    }

    // Takes the next range and reads it through `leitor`, its read begun again at the same
    // state first with `retoma`; false when none was left or the read failed, or the state
    // could not be had again (then every later call fails too).
    bool LeProxima(const BancoSuite& leitor, bool retoma = false)
    {
        Faixa* faixa = nullptr;
        {
            std::lock_guard trava(mutex_);
            if (falhou_ || parar_ || proxima_ == faixas_.size())
                return false;
            faixa = &faixas_[proxima_++];
            faixa->estado = Estado::Lendo;
        }
        bool lida = true;
        try {
            if (retoma && !leitor.RetomaLeitura())
                throw ErroBanco("the state read is gone");
            LeFaixa(leitor, *faixa);
        } catch (...) {
            lida = false;
        }
        {
            std::lock_guard trava(mutex_);
            if (lida) {
                faixa->estado = Estado::Lida;
                ++lidas_;
            } else {
                falhou_ = true;
            }
        }
        cv_.notify_all();
        return lida;
    }

    void LeFaixa(const BancoSuite& leitor, Faixa& faixa) const
    {
        Consulta consulta = leitor.Prepara(sql_);
        consulta.LigaTodos(faixa.de, faixa.ate);
        RegistrosCompactos<RegTransacao>::Parte parte;
        std::vector<std::int64_t> chaves;
        RegTransacao transacao;
        int coluna = -1;
        while (consulta.Proxima()) {
            if (parar_.load(std::memory_order_relaxed))
                throw Parada{};
            if (coluna < 0 && (coluna = consulta.Indice("IdBem")) < 0)
                throw ErroBanco("no column IdBem");
            if (resumos_) {
                if (!PreencheComResumo(consulta, *resumos_, *posicoes_, transacao))
                    throw ErroBanco("a transaction without its summary");
            } else {
                consulta.Construtor(RecordTableOf<RegTransacao>()).Build(transacao);
            }
            parte.Acrescenta(transacao);
            chaves.push_back(consulta.Inteiro(coluna));
        }
        std::vector<RegistrosCompactos<RegTransacao>::Parte> partes;
        partes.push_back(std::move(parte));
        faixa.lidas.registros = RegistrosCompactos<RegTransacao>::Junta(std::move(partes));
        faixa.lidas.chaves = std::move(chaves);
    }

    std::unique_ptr<BancoSuite> leitor_;   // the reading thread's, until it has read every range
    std::uint64_t marca_ = 0;
    std::shared_ptr<const Resumos> resumos_;              // the summaries kept, or null: rows read whole
    std::unique_ptr<PosicaoDosResumos> posicoes_;
    std::string sql_;
    std::vector<Faixa> faixas_;
    std::mutex mutex_;   // guards each range's state, proxima_, lidas_, falhou_ (the ranges'
                         // records are the reading thread's until their state says read)
    std::condition_variable cv_;
    std::size_t proxima_ = 0;   // the next range not yet taken
    bool semLeitorProprio_ = false;   // the asking thread's: it could not read a range itself
    std::size_t lidas_ = 0;
    bool falhou_ = false;
    std::atomic<bool> parar_{false};
    std::jthread fundo_;   // last: it ends before the rest goes
};

// The table as kept for the process; or, with `seCouber` false, read again when it was not
// kept (for one stand-in's use, DaTabela).
std::shared_ptr<const TransacoesPorBem> LeTransacoesPorBem(const BancoSuite& banco, bool seCouber)
{
    auto calcula = [&] {
        TransacoesPorBem lidas;
        if (!CabeNoLimite(banco))
            return lidas;
        const auto resumos = banco.JaMemorizado<Resumos>(kNomeResumos);
        if (!resumos || !LeComResumos(banco, *resumos, lidas.porBem))
            lidas.porBem = LeTodosPorChave<RegTransacao, RegistrosCompactosPorChave>(banco, "IdBem", "",
                                                                                     "IdBem, Data, IdTransacao");
        lidas.porBem.IndexaLugares();
        lidas.inteira = true;
        return lidas;
    };
    return seCouber ? banco.MemorizaSeCouber<TransacoesPorBem>(kNomePorBem, calcula)
                    : banco.Memoriza<TransacoesPorBem>(kNomePorBem, calcula);
}

class CTransacoes final : public ServidorSuite<CTransacoes, ITransacoes> {
public:
    static constexpr CLSID kClsid = CLSID_Transacoes;

    HRESULT LeTransacao(DWORD id, RegTransacao* transacao) override
    {
        return Leitura(3, [&](BancoSuite& banco) -> HRESULT {
            if (!transacao)
                return E_POINTER;
            if (const RegTransacao* doBem = DoUltimoBem(banco, id)) {
                *transacao = *doBem;
                return S_OK;
            }
            auto registro = banco.LeRegistro<RegTransacao>("WHERE IdTransacao = ?", id);
            if (!registro)
                return E_FAIL;
            *transacao = *registro;
            return S_OK;
        });
    }

    HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) override { return AbrePadrao(6, empresa, usuario, secao); }

    HRESULT QuantidadeDoBem(DWORD idBem, DWORD* quantidade, DWORD* reservado) override
    {
        return SelecionaDoBem(9, idBem, quantidade, reservado);
    }

    HRESULT LeIds(DWORD quantidade, DWORD* ids) override { return CopiaIds(10, selecao_, quantidade, ids); }

    // A listing of a million assets selects every asset's transactions: announced a block at
    // a time, they are read for the block alone, where the whole table read for the selections
    // would be the largest part of its memory.
    HRESULT AnunciaBens(DWORD quantidade, const DWORD* ids, DWORD seguintes, const DWORD* idsSeguintes) override
    {
        return Leitura(11, [&](BancoSuite& banco) -> HRESULT {
            if ((!ids && quantidade > 0) || (!idsSeguintes && seguintes > 0))
                return E_POINTER;
            anunciados_.Anuncia(banco, {ids, quantidade}, {idsSeguintes, seguintes});
            return S_OK;
        });
    }

    HRESULT LeBaixas(DWORD quantidade, RegTransacao* transacoes) override
    {
        return LeDoPeriodo(22, kBaixas, quantidade, transacoes);
    }
    HRESULT LeVendas(DWORD quantidade, RegTransacao* transacoes) override
    {
        return LeDoPeriodo(24, kVendas, quantidade, transacoes);
    }
    HRESULT LeTransferencias(DWORD quantidade, RegTransacao* transacoes) override
    {
        return LeDoPeriodo(25, kTransferencias, quantidade, transacoes);
    }

    // Five counts always (one caller was written for three: it passes the whole block).
    HRESULT QuantidadesPeriodo(ContagensPeriodo* contagens, WORD primeiroMes, WORD ultimoMes) override
    {
        return Leitura(26, [&](BancoSuite& banco) -> HRESULT {
            if (!contagens)
                return E_POINTER;
            primeiroDia_ = MaParaDma(1, primeiroMes);
            ultimoDia_ = MaParaDma(31, ultimoMes);
            const auto contadas = ContagensDoPeriodo(banco);
            contagens->Baixas = (*contadas)[0];
            contagens->Vendas = (*contadas)[1];
            contagens->Transferencias = (*contadas)[2];
            contagens->Aglutinacoes = (*contadas)[3];
            contagens->Desmembramentos = (*contadas)[4];
            return S_OK;
        });
    }

    HRESULT LeAglutinacoes(DWORD quantidade, RegTransacao* transacoes) override
    {
        return LeDoPeriodo(27, kAglutinacoes, quantidade, transacoes);
    }

    // The transactions of the group, by id.
    HRESULT QuantidadeDoGrupo(DWORD grupo, DWORD* quantidade) override
    {
        return Leitura(28, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade)
                return E_POINTER;
            const auto grupos = LeGrupos(banco);
            const auto primeiro = std::lower_bound(grupos->begin(), grupos->end(), std::pair{std::int64_t{grupo}, std::int64_t{0}},
                                                   [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<DWORD> ids;
            for (auto i = primeiro; i != grupos->end() && i->first == grupo; ++i)
                ids.push_back(static_cast<DWORD>(i->second));
            selecao_ = std::move(ids);
            *quantidade = static_cast<DWORD>(selecao_.size());
            return S_OK;
        });
    }

    HRESULT LeDesmembramentos(DWORD quantidade, RegTransacao* transacoes) override
    {
        return LeDoPeriodo(29, kDesmembramentos, quantidade, transacoes);
    }

    HRESULT QuantidadeParaMovimentos(DWORD idBem, DWORD* quantidade, DWORD* reservado) override
    {
        return SelecionaDoBem(32, idBem, quantidade, reservado);
    }

    HRESULT QuantidadeParaResidual(DWORD idBem, DWORD /*reservado*/, DWORD* quantidade) override
    {
        return SelecionaDoBem(35, idBem, quantidade, nullptr);
    }

    HRESULT QuantidadeTipoG(const BYTE* chave, BYTE* bloco, DWORD, DWORD) override
    {
        return Leitura(39, [&](BancoSuite& banco) -> HRESULT {
            if (!chave || !bloco)
                return E_POINTER;
            const DWORD quantidade =
                chave[0] == 'G' ? static_cast<DWORD>(banco.Escalar("SELECT count(*) FROM RegTransacao " +
                                                                       std::string(kCondicaoTipoG), 0))
                                : 0;
            std::memcpy(bloco + 24, &quantidade, sizeof quantidade);
            return S_OK;
        });
    }

    HRESULT LeTipoG(BYTE tipo, DWORD quantidade, RegTransacao* transacoes) override
    {
        return EntregaLista(40, quantidade, transacoes, [&](BancoSuite& banco) {
            return tipo == 'G' ? banco.LeRegistros<RegTransacao>(std::string(kCondicaoTipoG) + " ORDER BY Data, IdTransacao")
                               : std::vector<RegTransacao>();
        });
    }

    HRESULT LeResumos(DWORD* quantidade, RegTransacaoCompleto** resumos) override
    {
        return Leitura(44, [&](BancoSuite& banco) -> HRESULT {
            const auto lidos = banco.Memoriza<Resumos>(kNomeResumos, [&] { return LeTodosResumos(banco); });
            return EntregaEmMemoriaTarefa(*lidos, quantidade, resumos);
        });
    }

    HRESULT LeParteResumos(DWORD primeiro, DWORD quantidade, RegTransacaoCompleto* resumos, DWORD* lidos) override
    {
        return Leitura(41, [&](BancoSuite& banco) -> HRESULT {
            if (!lidos || (!resumos && quantidade > 0))
                return E_POINTER;
            const auto todos = banco.Memoriza<Resumos>(kNomeResumos, [&] { return LeTodosResumos(banco); });
            const std::size_t n = primeiro < todos->size() ? std::min<std::size_t>(quantidade, todos->size() - primeiro) : 0;
            for (std::size_t i = 0; i < n; ++i)
                todos->Le(primeiro + i, resumos[i]);
            *lidos = static_cast<DWORD>(n);
            return S_OK;
        });
    }

    // A listing of a million assets that keeps a few fields of each summary reads them once:
    // all of them kept for slot 41 would be a large part of its memory.
    HRESULT LeParteResumosDeUmaVez(DWORD primeiro, DWORD quantidade, RegTransacaoCompleto* resumos, DWORD* lidos) override
    {
        return Leitura(42, [&](BancoSuite& banco) -> HRESULT {
            if (!lidos || (!resumos && quantidade > 0))
                return E_POINTER;
            const std::uint64_t versao = banco.VersaoParaLembrar();
            const bool emSequencia = resumoSeguinte_.Continua(primeiro, versao);
            if (!emSequencia || banco.JaMemorizado<Resumos>(kNomeResumos)) {
                resumoSeguinte_ = {};
                const auto todos = banco.Memoriza<Resumos>(kNomeResumos, [&] { return LeTodosResumos(banco); });
                const std::size_t n =
                    primeiro < todos->size() ? std::min<std::size_t>(quantidade, todos->size() - primeiro) : 0;
                for (std::size_t i = 0; i < n; ++i)
                    todos->Le(primeiro + i, resumos[i]);
                *lidos = static_cast<DWORD>(n);
                return S_OK;
            }
            resumoSeguinte_.versao = 0;
            const std::int64_t depois = resumoSeguinte_.Depois(primeiro);
            std::size_t n = 0;
            if (quantidade > 0) {
                banco.PassaSemGuardarPaginas([&] {
                    Consulta consulta =
                        banco.Prepara(std::string(kColunasResumo) + " WHERE t.IdTransacao > ? ORDER BY t.IdTransacao LIMIT ?");
                    consulta.LigaTodos(depois, static_cast<std::int64_t>(quantidade));
                    while (n < quantidade && consulta.Proxima())
                        LeResumo(consulta, resumos[n++]);
                });
            }
            *lidos = static_cast<DWORD>(n);
            if (n > 0)
                resumoSeguinte_ = {versao, primeiro + n, std::int64_t{resumos[n - 1].IdTransacao}};
            return S_OK;
        });
    }

    HRESULT PreparaResumos() override { return Colchete(45); }
    HRESULT EncerraResumos() override { return Colchete(46); }

    HRESULT LeTransacaoDoResumo(const RegTransacaoCompleto* resumo, RegTransacao* transacao) override
    {
        if (!resumo)
            return Chamada(47, [] { return E_POINTER; });
        return LeUm(47, transacao, "WHERE IdTransacao = ?", resumo->IdTransacao);
    }

private:
    // Every transaction that has a group, as (group, id) in that order: read in one pass and
    // kept until the data change, as the audit asks for the group of every split and merge.
    using Grupos = std::vector<std::pair<std::int64_t, std::int64_t>>;
    static std::shared_ptr<const Grupos> LeGrupos(const BancoSuite& banco)
    {
        return banco.Memoriza<Grupos>("ComplementoResumo Grupo", [&] {
            Consulta consulta = banco.Prepara(
                "SELECT c.Grupo, t.IdTransacao FROM RegTransacao t JOIN ComplementoResumo c ON c.IdTransacao = t.IdTransacao "
                "WHERE typeof(c.Grupo) = 'integer' ORDER BY c.Grupo, c.IdTransacao");
            Grupos grupos;
            while (consulta.Proxima())
                grupos.emplace_back(consulta.Inteiro(0), consulta.Inteiro(1));
            return grupos;
        });
    }

    // The summary of every transaction: its id (also the sequence), day, flags, asset, the
    // places before it and the account after it, the amounts it moved, its accumulated
    // depreciation (RegTransacao +404 + +420; +332 is the value in the second measure, which
    // no summary holds), for a split the quantity it took off (RegTransacao +42), and what its ComplementoResumo row adds (the
    // amounts in index units, the month's depreciation, the group). A call gets them whole.
    static constexpr const char* kColunasResumo =
        "SELECT t.IdTransacao, Data, Atributos, IdBem, FilialOrigem, ContaPatrimonialOrigem, ContaGerencialOrigem, "
        "PlantaOrigem, LocalOrigem, ContaPatrimonialDestino, Montantes_0, "
        "coalesce(Valores_5, 0) + coalesce(Valores_7, 0), Montantes_2, Var1511, "
        "c.ValorEmIndice, c.DepreciacaoAcumuladaEmIndice, c.DepreciacaoMes, c.Grupo "
        "FROM RegTransacao t LEFT JOIN ComplementoResumo c ON c.IdTransacao = t.IdTransacao";
    static Resumos LeTodosResumos(const BancoSuite& banco)
    {
        // A large table is read in parts of its ids at once, counted in RegTransacao: the join
        // gives one row per transaction (one complement at most, its key the transaction's).
        Resumos resumos;
        banco.LeConsultaCompacta<RegTransacaoCompleto, std::int64_t>(
            resumos, nullptr, kColunasResumo, "FROM RegTransacao t", "t.IdTransacao", "", "t.IdTransacao",
            [](const Consulta& consulta, RegTransacaoCompleto& resumo) { LeResumo(consulta, resumo); });
        return resumos;
    }

    // One summary from the current row of the query above: every byte written. A value beyond
    // the field it goes to is a fault of the table, as in a record read whole.
    static void LeResumo(const Consulta& consulta, RegTransacaoCompleto& r)
    {
        const auto linha = consulta.TravaLinha();
        r = {};
        r.IdTransacao = static_cast<DWORD>(consulta.Inteiro(0, sizeof(DWORD)));
        r.Sequencia = r.IdTransacao;
        r.Data = static_cast<WORD>(consulta.Inteiro(1, sizeof(WORD)));
        r.Atributos = static_cast<DWORD>(consulta.Inteiro(2, sizeof(DWORD)));
        r.IdBem = static_cast<DWORD>(consulta.Inteiro(3, sizeof(DWORD)));
        r.FilialOrigem = static_cast<WORD>(consulta.Inteiro(4, sizeof(WORD)));
        r.ContaPatrimonialOrigem = static_cast<DWORD>(consulta.Inteiro(5, sizeof(DWORD)));
        r.ContaGerencialOrigem = static_cast<DWORD>(consulta.Inteiro(6, sizeof(DWORD)));
        r.PlantaOrigem = static_cast<WORD>(consulta.Inteiro(7, sizeof(WORD)));
        r.LocalOrigem = static_cast<WORD>(consulta.Inteiro(8, sizeof(WORD)));
        r.ContaPatrimonialDestino = static_cast<DWORD>(consulta.Inteiro(9, sizeof(DWORD)));
        r.Valor1.int64 = consulta.Inteiro(10);
        r.DepreciacaoAcumulada.int64 = consulta.Inteiro(11);
        r.Valor2.int64 = consulta.Inteiro(12);
        r.QuantidadeDesmembrada = consulta.Real(13);
        r.ValorEmIndice.int64 = consulta.Inteiro(14);
        r.DepreciacaoAcumuladaEmIndice.int64 = consulta.Inteiro(15);
        r.DepreciacaoMes.int64 = consulta.Inteiro(16);
        r.Grupo = static_cast<DWORD>(consulta.Inteiro(17, sizeof(DWORD)));
    }

    // Every transaction of the asset, active or not, in date order; the value that no
    // caller reads is 0.
    // The asset's transactions are read whole here, not only their ids: the caller reads each
    // of them next (slot 3), and one query for the asset costs what one for each of them would.
    HRESULT SelecionaDoBem(int slot, DWORD idBem, DWORD* quantidade, DWORD* reservado)
    {
        const HRESULT hr = Leitura(slot, [&](BancoSuite& banco) -> HRESULT {
            if (!quantidade)
                return E_POINTER;
            const std::uint64_t versao = banco.VersaoParaLembrar();
            if (versao == 0 || versao != versaoDoBem_ || idBem != bemDoBem_) {
                // Not the asset selected last at this version: read its records (a report asks
                // for the same asset once per kind of transaction it filters on).
                versaoDoBem_ = 0;
                // An asset of the block announced does not count towards the whole table.
                if (!DoAnunciado(banco, idBem)) {
                    if (const auto tabela = DaTabela(banco, versao))
                        tabela->DoBem(idBem, dicaTabela_, doBem_);
                    else if (!DaLeitura(banco, idBem))
                        banco.LeRegistrosEm(doBem_, "WHERE IdBem = ? ORDER BY Data, IdTransacao", idBem);
                }
                idsDoBem_.clear();
                for (const RegTransacao& t : doBem_)
                    idsDoBem_.push_back(DWORD{t.IdTransacao});   // a copy: the field is unaligned
                versaoDoBem_ = versao;
                bemDoBem_ = idBem;
            }
            selecao_.assign(idsDoBem_.begin(), idsDoBem_.end());
            *quantidade = static_cast<DWORD>(selecao_.size());
            return S_OK;
        });
        if (hr == S_OK && reservado)
            *reservado = 0;
        return hr;
    }

    // Once this many assets have been selected at one data version, their transactions come
    // from the table read whole (TransacoesPorBem), shared by the process's stand-ins.
    static constexpr std::size_t kSelecoesParaTabela = 1024;
    // A table the process could not keep beside the other values (the limit refused it) is
    // read for this stand-in alone once this part of the company's assets has been selected
    // at one version: a listing of most assets then reads the table once instead of asset by
    // asset, while a report of a few assets does not read it. It is given back with the
    // version or the stand-in.
    static constexpr std::int64_t kParteParaTabelaPropria = 16;

    // The table read whole for one more selection at `versao` (non-zero), or null (then the
    // table may be in the course of its read: DaLeitura).
    std::shared_ptr<const TransacoesPorBem> DaTabela(const BancoSuite& banco, std::uint64_t versao)
    {
        if (versao == 0)
            return nullptr;
        if (selecoes_.first != versao) {
            selecoes_ = {versao, 0};
            tabelaDaVersao_ = nullptr;
            paraTabelaPropria_ = -1;
            emLeitura_.reset();
            semLeitura_ = false;
            semTabela_ = false;
        }
        ++selecoes_.second;
        if (tabelaDaVersao_)
            return tabelaDaVersao_;
        if (semTabela_)
            return nullptr;
        if (emLeitura_) {
            std::shared_ptr<const TransacoesPorBem> tabela = emLeitura_->Tabela();
            if (!tabela)
                return nullptr;   // ranges still to read
            // Kept for the process when the limit allows; this stand-in keeps it either way.
            banco.MemorizaLido(kNomePorBem, emLeitura_->Marca(), tabela,
                               tabela->porBem.registros.Bytes() + tabela->porBem.chaves.size() * 24 +
                                   tabela->porBem.lugares.inicios.size() * sizeof(std::uint32_t));
            emLeitura_.reset();
            tabelaDaVersao_ = tabela;
            return tabela;
        }
        if (selecoes_.second < kSelecoesParaTabela)
            return nullptr;
        try {
            // Not kept yet, nor refused at this state: read while the report goes on.
            bool recusada = false;
            if (!semLeitura_ && !banco.JaMemorizado<TransacoesPorBem>(kNomePorBem, &recusada) && !recusada) {
                semLeitura_ = true;   // one try per version
                if (CabeNoLimite(banco) &&
                    (emLeitura_ = TransacoesEmLeitura::Inicia(banco, banco.JaMemorizado<Resumos>(kNomeResumos))))
                    return nullptr;
            }
            auto tabela = LeTransacoesPorBem(banco, true);
            if (!tabela && paraTabelaPropria_ < 0)
                paraTabelaPropria_ = banco.Escalar("SELECT count(*) FROM RegBem", 0) / kParteParaTabelaPropria;
            if (!tabela && static_cast<std::int64_t>(selecoes_.second) >= paraTabelaPropria_)
                tabela = LeTransacoesPorBem(banco, false);
            if (!tabela || !tabela->inteira)
                return nullptr;   // none: over the limit of what is kept
            tabelaDaVersao_ = tabela;
            return tabela;
        } catch (const std::runtime_error&) {
            // The table could not be read whole (a row no record can keep): asset by asset,
            // without trying again at this version.
            semTabela_ = true;
            return nullptr;
        }
    }

    // The asset's records into doBem_ from the table in the course of its read; false when
    // there is none, or it failed (it is then given up: the table is read as before).
    bool DaLeitura(const BancoSuite& banco, DWORD idBem)
    {
        if (!emLeitura_)
            return false;
        if (emLeitura_->DoBem(banco, idBem, doBem_))
            return true;
        emLeitura_.reset();
        return false;
    }

    // The transactions of a block's assets, in the order of an asset's selection (asset, day,
    // id), with each asset's run.
    struct BlocoAnunciado {
        std::uint64_t versao = 0;
        std::vector<DWORD> ids;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> faixas;   // each asset's records in registros
        std::vector<RegTransacao> registros;
    };
    static void LeBlocoAnunciado(const BancoSuite& banco, BlocoAnunciado& a)
    {
        a.faixas.assign(a.ids.size(), {0, 0});
        std::size_t proximo = 0;
        banco.PorIds(std::string("SELECT * FROM ") + RecordTableOf<RegTransacao>().name, "IdBem",
                     " ORDER BY IdBem, Data, IdTransacao", a.ids, [&](Consulta& consulta) {
                         a.registros.emplace_back();
                         consulta.Construtor(RecordTableOf<RegTransacao>()).Build(a.registros.back());
                         const DWORD id = a.registros.back().IdBem;   // a packed field, copied
                         while (proximo < a.ids.size() && a.ids[proximo] < id)
                             ++proximo;
                         if (proximo < a.ids.size() && a.ids[proximo] == id) {
                             auto& faixa = a.faixas[proximo];
                             if (faixa.second == 0)
                                 faixa.first = static_cast<std::uint32_t>(a.registros.size() - 1);
                             faixa.second = static_cast<std::uint32_t>(a.registros.size());
                         }
                     });
    }

    // The asset's records into doBem_ from the last slot 11 block (read again at the data as
    // they are now), when it is of the block.
    bool DoAnunciado(const BancoSuite& banco, DWORD idBem)
    {
        const BlocoAnunciado* a = anunciados_.Atual(banco);
        const std::ptrdiff_t posicao = a ? BlocosAnunciados<BlocoAnunciado>::Posicao(*a, idBem) : -1;
        if (posicao < 0)
            return false;
        const auto [inicio, fim] = a->faixas[static_cast<std::size_t>(posicao)];
        doBem_.assign(a->registros.begin() + inicio, a->registros.begin() + fim);
        return true;
    }

    // Transaction `id` as the last asset selection read it, while the data is still what it
    // was then; null otherwise.
    const RegTransacao* DoUltimoBem(const BancoSuite& banco, DWORD id) const
    {
        if (versaoDoBem_ == 0 || banco.VersaoParaLembrar() != versaoDoBem_)
            return nullptr;
        const auto achado = std::find(idsDoBem_.begin(), idsDoBem_.end(), id);
        return achado == idsDoBem_.end() ? nullptr : &doBem_[static_cast<std::size_t>(achado - idsDoBem_.begin())];
    }

    // The active transactions of the kinds in the period of the last slot 26 (none before).
    std::string CondicaoPeriodo(const char* tipos) const
    {
        return std::string("WHERE (Atributos & 1) = 1 AND ((Atributos >> 1) & 255) IN ") + tipos +
               " AND Data BETWEEN ? AND ?";
    }

    // The five counts of the period (write-offs, sales, transfers, merges, splits), in one
    // pass over the table, kept for the period while the data is unchanged as the lists are:
    // a count of each kind apart passed over the whole table five times for every call.
    using Contagens = std::array<DWORD, 5>;
    std::shared_ptr<const Contagens> ContagensDoPeriodo(const BancoSuite& banco) const
    {
        return banco.Memoriza<Contagens>(
            "RegTransacao contagens " + std::to_string(primeiroDia_) + ' ' + std::to_string(ultimoDia_), [&] {
                const char* const tipos[] = {kBaixas, kVendas, kTransferencias, kAglutinacoes, kDesmembramentos};
                std::string sql = "SELECT ";
                for (const char* t : tipos)
                    sql += std::string(t == tipos[0] ? "" : ", ") + "count(*) FILTER (WHERE ((Atributos >> 1) & 255) IN " + t + ")";
                sql += " FROM RegTransacao WHERE (Atributos & 1) = 1 AND Data BETWEEN ? AND ?";
                Consulta consulta = banco.Prepara(sql);
                consulta.LigaTodos(primeiroDia_, ultimoDia_);
                Contagens contagens{};
                if (consulta.Proxima())
                    for (std::size_t k = 0; k < contagens.size(); ++k)
                        contagens[k] = consulta.Nulo(static_cast<int>(k)) ? 0 : static_cast<DWORD>(consulta.Inteiro(static_cast<int>(k)));
                return contagens;
            });
    }

    // Kept for the kinds and the period while the data is unchanged: a ledger asks once per
    // branch.
    HRESULT LeDoPeriodo(int slot, const char* tipos, DWORD quantidade, RegTransacao* transacoes)
    {
        std::shared_ptr<const std::vector<RegTransacao>> lidas;
        return EntregaLista(slot, quantidade, transacoes, [&](BancoSuite& banco) -> const std::vector<RegTransacao>& {
            const std::string resto = CondicaoPeriodo(tipos) + " ORDER BY Data, IdTransacao";
            lidas = banco.Memoriza<std::vector<RegTransacao>>(
                "RegTransacao " + resto + ' ' + std::to_string(primeiroDia_) + ' ' + std::to_string(ultimoDia_),
                [&] { return banco.LeRegistros<RegTransacao>(resto, primeiroDia_, ultimoDia_); });
            return *lidas;
        });
    }

    std::vector<DWORD> selecao_;        // of the last slot 9, 32 or 35
    std::vector<RegTransacao> doBem_;   // the records of that selection when it was of one asset
    std::vector<DWORD> idsDoBem_;       // and their ids
    std::size_t dicaTabela_ = 0;        // where the last asset's records ended in it
    std::uint64_t versaoDoBem_ = 0;     // the data version they were read at (0: not to be kept)
    DWORD bemDoBem_ = 0;                // and the asset
    std::pair<std::uint64_t, std::size_t> selecoes_;   // assets selected at a data version
    std::shared_ptr<const TransacoesPorBem> tabelaDaVersao_;   // the table read whole at that version
    std::int64_t paraTabelaPropria_ = -1;   // the selections after which it is read for this stand-in (-1: not known)
    std::unique_ptr<TransacoesEmLeitura> emLeitura_;   // the table in the course of its read at that version
    BlocosAnunciados<BlocoAnunciado> anunciados_{&LeBlocoAnunciado};   // of slot 11
    PartesEmSequencia resumoSeguinte_;   // of slot 42 while the summaries are read from the database
    bool semLeitura_ = false;           // a read so was tried at that version
    bool semTabela_ = false;            // the table could not be read whole at that version
    WORD primeiroDia_ = 1;              // period of the last slot 26: none yet
    WORD ultimoDia_ = 0;
};

}   // namespace

HRESULT CriaTransacoes(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CTransacoes>(externo, iid, objeto);
}

}   // namespace qk::suite
