// The asset lines of the plant-level listing: the account nature and species filters, the line
// variables and values of one asset, and its transactions.
#include "ZTCPGeradorS/reports/plantas/MAPlantaBemNivel.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/plantas/ComumPlantaBemNivel.h"
#include "ZTCPGeradorS/reports/plantas/LinhaInventario.h"
#include "framework/BemPisCofins.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/TextoRelatorio.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>
#include <type_traits>

namespace {

using plantabem::ExpandeHistorico;
using plantabem::kComplementoHistoricoMAPlantaBemNivel;
using plantabem::kFonteMAPlantaBemNivel;
using plantabem::SemBrancosFinais;
using plantabem::V;

// Source line of the fatal-error report after the species client's read of a line.
constexpr int kLinhaLinhaEspecie = 2311;
// Transaction kinds and the transfer bits that make a transfer count.
constexpr int kTransferencia = 11;
// Either bit is enough: the mask is tested for a non-zero result, so a transfer with just 0x20000
// set counts like one with both.
constexpr DWORD kBitsTransferencia = 0x40000 | 0x20000;
// The level limit values that print every level and every asset line.
constexpr WORD kTodosNiveis = 99;

}   // namespace

// ---- One asset ---------------------------------------------------------------------------

bool CMAPlantaBemNivel::LeContaNatureza(DWORD id)
{
    // The id is widened to 64 bits before the comparison, so no DWORD id can be mistaken for a
    // negative key.
    if (static_cast<std::int64_t>(id) == m_chaveNatureza)
        return true;
    m_contaNatureza = {};
    if (FAILED(hrUltimo = m_interfaces.PlanoPatrimonial()->LeConta(id, &m_contaNatureza)))
        return false;
    // The key is stored only after a successful read, so an account whose read failed is asked for
    // again when the next asset names it.
    m_chaveNatureza = id;
    m_naturezaConta = inventario::Natureza(m_contaNatureza.Atributos);
    return true;
}

// The asset's own nature wins; 0 in its top two bits means it has none, and the nature of the last
// account read by LeContaNatureza stands in. That call must therefore come first, for this asset's
// account.
unsigned CMAPlantaBemNivel::NaturezaBem(const RegBem& bem) const
{
    const unsigned propria = inventario::Natureza(bem.Atributos);
    return propria != 0 ? propria : m_naturezaConta;
}

// Tells whether the species is in m_especies, remembering the last one found so that a run of
// assets of one species searches the list once. An empty list selects nothing here; callers test
// for that themselves.
bool CMAPlantaBemNivel::EspecieSelecionada(LONG especie)
{
    // -1 marks an empty cache, so it is excluded before comparing.
    if (m_especieEmCache != -1 && especie == m_especieEmCache)
        return true;
    if (std::find(m_especies.begin(), m_especies.end(), especie) != m_especies.end()) {
        m_especieEmCache = especie;
        return true;
    }
    // A miss is not remembered: the cache is emptied and the next call searches the list again.
    m_especieEmCache = -1;
    return false;
}

bool CMAPlantaBemNivel::EspecieDaQuebra(LONG especie)
{
    // Without a species selection every species passes, which EspecieSelecionada alone would
    // refuse.
    return m_especies.empty() || EspecieSelecionada(especie);
}

// Takes one asset through the filters, the line variables, the values and the printing. `j` is the
// asset's position in m_valoresGrupo and `p` the item's in the plant and location table. A filter
// that refuses the asset returns before anything is added to the totals, so totals and lines cover
// the same selection.
void CMAPlantaBemNivel::ImprimeBem(RegBem bem, std::size_t j, std::size_t p)
{
    const DCP_REL_PARAMETROS& parametros = m_parametros;

    // 1. The date modes of the asset's first word.
    if (parametros.reldat == 5 && (bem.Atributos & 0x4) == 0)
        return;
    if (parametros.reldat == 6 && (bem.Atributos & 0x8) == 0)
        return;

    // 2.
    if (!m_especies.empty() && bem.Especie != 0 && !EspecieSelecionada(bem.Especie))
        return;

    // 3. The natures; a differing one turns the asset's amounts round.
    LeContaNatureza(bem.ContaPatrimonial);
    // Copied after LeContaNatureza and before anything else can read another account; both natures
    // are then handed to PreparaValores, so values and transactions are turned by the same
    // comparison.
    const unsigned naturezaConta = m_naturezaConta;
    const unsigned naturezaBem = NaturezaBem(bem);
    // An asset with no nature of its own takes the account's and so gets 1. With account nature 2
    // and asset nature 1 the sign is -1, and the transaction amounts are multiplied out with it
    // later.
    const int sinal = naturezaConta == naturezaBem ? 1 : -1;

    // 4.
    m_interfaces.SetBem(bem);
    if (!m_interfaces.FiltraDataBem(bem) || !m_interfaces.FiltraTransacoesMarcadas(bem, nullptr))
        return;

    // 5. The headers before the item's first asset.
    if (!m_grupoImpresso) {
        // The headers wait for the first asset that passes the filters, so an item whose assets
        // are all refused prints none from here.
        m_grupoImpresso = true;
        MontaNiveis(p);
    }

    // 6-8.
    PreparaLinha(bem, p);
    // This first pass (last argument 0) adds the asset to the break and level totals. It stands
    // outside the level test below, so the totals are complete even when the level limit
    // suppresses the asset lines.
    PreparaValores(bem, j, naturezaConta, naturezaBem, 0);
    if (parametros.Nivel == kTodosNiveis || parametros.Nivel == 0) {
        m_impressao.ImprimeFaixa(FAIXA_BEM, true, false, false, 0);
        // The second pass rebuilds the values record for the transaction bands, with the amount at
        // offset 392 cleared. Passing 0 again would count the asset twice in the totals.
        PreparaValores(bem, j, naturezaConta, naturezaBem, 1);
        const ItemPlantaLocal& item = m_interfaces.TabelaPlantasLocais()[p];
        // Only the low 16 bits of the item's id are passed on, because the transactions hold their
        // plants and locations as WORD.
        ImprimeTransacoes(bem, sinal, static_cast<WORD>(item.Id & 0xFFFF));
    }
}

// Fills the request's CMemorias with everything the asset's line shows except the values. `bem` is
// a copy on purpose: its branch positions are overwritten with branch numbers below, and the
// caller goes on using the unchanged asset. Accounts, species, plant and location are kept between
// calls under their keys, so consecutive assets that share them cost no new read.
void CMAPlantaBemNivel::PreparaLinha(RegBem bem, std::size_t p)
{
    (void)p;
    CMemorias& memorias = Memorias();
    const GruposDeCampos& grupos = m_interfaces.Grupos();

    // 1.
    RegistroZEZUCompleto fornecedor{};
    RegRequerente requerente{};
    inventario::RegTextos494 textos{};

    // 2. The supplier.
    if (grupos.lFornecedor) {
        // The supplier's key goes into the record at byte 96 before the read, which receives only
        // this record and an index.
        std::memcpy(reinterpret_cast<std::uint8_t*>(&fornecedor) + 96, &bem.Fornecedor, sizeof bem.Fornecedor);
        hrUltimo = m_interfaces.Fornecedor().Le(&fornecedor, 0);
    }

    // 3. The current account and its accounting account.
    if (static_cast<std::int64_t>(bem.ContaPatrimonial) != m_chaveContaAtual) {
        // Unlike in LeContaNatureza, the key is set before the read: a failed read leaves the
        // cleared records in use for this account and is not repeated until another account has
        // come between.
        m_chaveContaAtual = bem.ContaPatrimonial;
        m_contaAtual = {};
        m_contabilAtual = {};
        hrUltimo = m_interfaces.PlanoPatrimonial()->LeConta(bem.ContaPatrimonial, &m_contaAtual);
        // Depends on the read just above, which supplies the accounting account's id.
        hrUltimo = m_interfaces.PlanoContabil()->LeConta(m_contaAtual.IdContaContabil, &m_contabilAtual);
    }
    memorias.SetContaDestino(&m_contabilAtual);

    // 4. The inclusion account.
    if (bem.ContaPatrimonialInclusao != 0) {
        if (static_cast<std::int64_t>(bem.ContaPatrimonialInclusao) != m_chaveContaInclusao) {
            m_chaveContaInclusao = bem.ContaPatrimonialInclusao;
            m_contaInclusao = {};
            m_contabilInclusao = {};
            hrUltimo = m_interfaces.PlanoPatrimonial()->LeConta(bem.ContaPatrimonialInclusao, &m_contaInclusao);
            hrUltimo = m_interfaces.PlanoContabil()->LeConta(m_contaInclusao.IdContaContabil, &m_contabilInclusao);
        }
        memorias.SetContaOrigem(&m_contabilInclusao);
    } else {
        // Without an inclusion account a blank record is passed, so the line does not show the
        // previous asset's. The key goes back to -1, which no DWORD id equals, so the next asset
        // that has one reads it.
        m_chaveContaInclusao = -1;
        const RegContaPlano branco{};
        memorias.SetContaOrigem(&branco);
    }

    // 5, 6. The managerial accounts.
    const auto gerencial = [&](DWORD id, std::int64_t& chave, RegContaPlano& conta, void (CMemorias::*passa)(const void*)) {
        // Three cases: id 0 blanks the record and forgets the key, a new id is read into a cleared
        // record, and the id already held reuses the record. The record is handed to CMemorias in
        // all three.
        if (id == 0) {
            chave = -1;
            conta = {};
        } else if (static_cast<std::int64_t>(id) != chave) {
            chave = id;
            conta = {};
            hrUltimo = m_interfaces.PlanoGerencial()->LeConta(id, &conta);
        }
        (memorias.*passa)(&conta);
    };
    // Current and inclusion accounts have separate keys and records, so an asset whose two
    // accounts differ does not make them evict each other on every line.
    gerencial(bem.ContaGerencial, m_chaveGerencialAtual, m_gerencialAtual, &CMemorias::SetGerencialDestino);
    gerencial(bem.ContaGerencialInclusao, m_chaveGerencialInclusao, m_gerencialInclusao,
              &CMemorias::SetGerencialOrigem);

    // 7, 8. The asset's plant and location.
    if (grupos.lPlanta && static_cast<std::int64_t>(bem.Planta) != m_chavePlanta) {
        // Plant 0 is a valid key here: it leaves a cleared record without a read, and following
        // assets without a plant find it already cached.
        m_chavePlanta = bem.Planta;
        m_planta = {};
        if (bem.Planta != 0)
            hrUltimo = m_interfaces.Plantas()->LePlanta(bem.Planta, &m_planta);
    }
    if (grupos.lLocal && static_cast<std::int64_t>(bem.Local) != m_chaveLocal) {
        // Same scheme as the plant. The record also supplies the requester's id further down, so
        // it must be settled before that step.
        m_chaveLocal = bem.Local;
        m_local = {};
        if (bem.Local != 0)
            hrUltimo = m_interfaces.Locais()->LeLocal(bem.Local, &m_local);
    }

    // 9 was read with 5.

    // 10. The species and the texts record.
    if (grupos.lGrupo500 || grupos.lEspecie) {
        // The species is read when either the texts or the species group is asked for, since the
        // texts below take their description and code from it.
        if (static_cast<std::int64_t>(bem.Especie) != m_chaveEspecie) {
            m_chaveEspecie = bem.Especie;
            m_especie = {};
            m_interfaces.Especie().LeEspecie(bem.Especie, &m_especie);
            m_interfaces.Especie().VerificaErro(kFonteMAPlantaBemNivel, kLinhaLinhaEspecie);
        }
    }
    if (grupos.lGrupo500) {
        // The effective nature is passed, not the asset's own bits, so an asset without a nature
        // shows its account's.
        inventario::CLinhaInventario::TextosComuns(textos, bem, NaturezaBem(bem));
        // Only the species part loses its trailing blanks, so that the separator follows the text
        // directly: a species code "01  " and an asset code "123" give "01-123".
        const std::string especie = SemBrancosFinais(qk::FixedText(m_especie.Descricao, 50));
        qk::PutFixedText(textos.Descricao, especie + " " + std::string(qk::FixedText(bem.Descricao)), 349);
        qk::PutFixedText(textos.Codigo,
              SemBrancosFinais(qk::FixedText(m_especie.Codigo)) + "-" + std::string(qk::FixedText(bem.CodBem)), 34);
        qk::PutFixedText(textos.PisCofins, CBemPisCofins::TextoIndicadorCredito(&bem));
    }

    // 11.
    LeRegistroCalculo(bem);

    // 12. The asset's history.
    memorias.SetTexto(&AreaTrabalho::W12, "");
    // Both history texts are emptied first; an asset without history would otherwise keep the
    // texts of an earlier one.
    memorias.SetTexto(&AreaTrabalho::W14, "");
    if (bem.Historico != 0) {
        RegHistorico historico{};
        hrUltimo = m_interfaces.Historicos()->LeHistorico(bem.Historico, &historico);
        // The expansion, completed with the asset's complement, is written straight into W14,
        // while the short text goes to W12.
        ExpandeHistorico(historico, bem.Complemento, sizeof bem.Complemento, memorias.Trabalho.W14);
        const std::string curto(qk::FixedText(historico.TextoCurto));
        memorias.SetTexto(&AreaTrabalho::W12, curto.c_str());
    }

    // 13. Branch positions become branch numbers.
    const auto filiais = m_interfaces.TabelaFiliais();
    const auto numero = [&](WORD& filial) {
        // Positions count from 1: position 3 takes the code of filiais[2]. Position 0 and
        // positions past the end of the table stay as they are, which also keeps the index within
        // the table.
        if (filial >= 1 && filial <= filiais.size())
            filial = filiais[filial - 1].Codigo;
    };
    numero(bem.Filial);
    numero(bem.SegundaFilial);

    // 14. The related asset's code; the line shows the branch numbers.
    if (bem.IdPrincipal != 0) {
        ChaveBem chave{};
        hrUltimo = m_interfaces.Bens()->LeChave(bem.IdPrincipal, &chave);
        const std::string codigo(qk::FixedText(chave.CodBem));
        memorias.SetTextoW1(codigo.c_str());
    }
    // Must come after the branch replacement, since it is the changed copy that the line is to
    // show.
    memorias.SetBem(&bem);

    // 15.
    if (grupos.lPlanta)
        memorias.SetPlanta(&m_planta);
    if (grupos.lLocal) {
        memorias.SetLocal(&m_local);
        // A location without a requester passes the zeroed record on, so the requester of an
        // earlier line does not remain.
        if (m_local.IdRequerente != 0)
            hrUltimo = m_interfaces.ServidorRequerentes()->LeRequerente(m_local.IdRequerente, &requerente);
        memorias.SetRequerente(&requerente);
    }

    // 16.
    memorias.SetConta(&m_contabilAtual);
    if (grupos.lContaGerencial)
        memorias.SetContaGerencial(&m_gerencialAtual);
    if (grupos.lEspecie)
        memorias.SetEspecie(&m_especie);
    if (grupos.lGrupo500)
        memorias.SetRegistro494(&textos);
    if (grupos.lFornecedor)
        memorias.SetFornecedor(&fornecedor);
}

// Publishes the asset's calculation record for the month of m_dataCalculo.
void CMAPlantaBemNivel::LeRegistroCalculo(const RegBem& bem)
{
    Registro144 registro{};
    const HRESULT hr = m_interfaces.Calculos()->LeMes(bem.IdBem, m_dataCalculo, &registro);
    hrUltimo = hr;
    // A result of 1 is S_FALSE, which FAILED does not catch; it is tested separately so that a
    // record is published only when the read returned one.
    if (FAILED(hr) || hr == 1)
        return;
    Memorias().SetRegistro144(&registro);
}

// Builds the 576-byte values record: amounts are taken from the calculation or the asset, turned
// round if the natures differ, and completed with two derived amounts. With `segunda` 0 they are
// also added to the break and to the top level of the queue. When the layout asks for none of
// these variables it returns at once, and no totals are formed either.
void CMAPlantaBemNivel::PreparaValores(const RegBem& bem, std::size_t j, unsigned naturezaConta,
                                       unsigned naturezaBem, int segunda)
{
    // 1.
    if (!m_interfaces.Grupos().lGrupo1070)
        return;

    // 2.
    Valores576 v{};
    // The calculated values are matched to the asset by position, so m_valoresGrupo must be in the
    // order of the group's assets. A position beyond its end falls back to the asset's own values.
    if (m_parametros.calcul == 1 && j < m_valoresGrupo.size()) {
        const RegValoresCalculados& c = m_valoresGrupo[j];
        v[V(0)] = c.Var1070.int64;
        v[V(8)] = c.Var1071.int64;
        v[V(16)] = c.Var1072.int64;
        v[V(24)] = c.Var1073.int64;
        v[V(32)] = c.Var1074.int64;
        // Variable 1087 sits between 1074 and 1075 at offset 40. It is the one amount below 104
        // that is neither turned round nor totalled, hence the tests for 40 further down.
        v[V(40)] = c.Var1087.int64;
        v[V(48)] = c.Var1075.int64;
        v[V(56)] = c.Var1076.int64;
        v[V(64)] = c.Var1077.int64;
        v[V(72)] = c.Var1078.int64;
        v[V(80)] = c.Var1079.int64;
        v[V(88)] = c.Var1080.int64;
        v[V(96)] = c.Var1081.int64;
        v[V(392)] = c.Campo246.int64;
    } else {
        // The asset holds eight amounts of its own; they fill the same offsets as their calculated
        // counterparts, skipping 40. Offsets 72 to 96 stay zero in this case.
        const std::size_t destinos[] = {V(0), V(8), V(16), V(24), V(32), V(48), V(56), V(64)};
        for (std::size_t i = 0; i < 8; ++i)
            v[destinos[i]] = bem.ValoresProprios[i].int64;
    }

    // A value or total of the line that leaves the 64-bit range is a fault of the data, named
    // in the request's message by the caption of its column (the variables of the 576-byte
    // values record by their offset).
    const auto nome = [this](std::size_t offset) {
        // Indexed by offset / 8, so the order must follow the record and not the variable numbers:
        // offset 40 is entry 5, variable 1087, and offset 104 is entry 13, variable 1082. Offset
        // 120 is past the table and is named "valor 16".
        constexpr std::int32_t kVariaveis[15] = {1070, 1071, 1072, 1073, 1074, 1087, 1075, 1076,
                                                 1077, 1078, 1079, 1080, 1081, 1082, 1083};
        if (offset / 8 >= std::size(kVariaveis))
            return "valor " + std::to_string(offset / 8 + 1);
        const std::int32_t variavel = kVariaveis[offset / 8];
        std::string titulo = m_impressao.TituloDoCodigo(variavel);
        return titulo.empty() ? "variável " + std::to_string(variavel) : titulo;
    };
    // An overflow is noted with the asset's code and the column, and the line is still completed
    // and printed.
    const auto estouroNaLinha = [&](std::size_t offset) {
        std::string codigo = qk::FixedString(bem.CodBem);
        codigo.erase(codigo.find_last_not_of(' ') + 1);
        AnotaEstouroSoma("o valor do bem " + codigo + " (" + nome(offset) + ")");
    };

    // 3. A nature other than the account's turns the values round.
    if (naturezaBem != naturezaConta) {
        // Runs before the two derived amounts exist, so they inherit the sign. With 100, 20 and 30
        // at offsets 0, 16 and 24, the turned values give -120 at 104 and -90 at 112; turning
        // those again would undo it.
        for (std::size_t offset = 0; offset <= 96; offset += 8)
            if (offset != 40 && !moeda::OpostoVerificado(v[V(offset)], v[V(offset)]))
                estouroNaLinha(offset);
    }

    // 4.
    if (!moeda::SomaVerificada(v[V(0)], v[V(16)], v[V(104)]))
        estouroNaLinha(104);
    // Needs the sum at 104 from the step above: it is that sum less the amount at 24.
    if (!moeda::SubtraiVerificada(v[V(104)], v[V(24)], v[V(112)]))
        estouroNaLinha(112);

    if (segunda == 0) {
        // 5. The break and the level totals; a break total that overflowed is named after the
        // level's, which mostly overflows with it.
        std::size_t estouroQuebra = 0;
        // Only the first overflowing break total is kept for the message, so one asset adds at
        // most one note about the break.
        bool estourou = false;
        const auto somaQuebra = [&](std::size_t posicao, std::size_t offset, std::int64_t parcela) {
            if (!moeda::SomaVerificada(m_valoresQuebra[posicao], parcela, m_valoresQuebra[posicao]) && !estourou) {
                estourou = true;
                estouroQuebra = offset;
            }
        };
        for (std::size_t offset = 0; offset <= 112; offset += 8)
            if (offset != 40)
                somaQuebra(V(offset), offset, v[V(offset)]);
        // The asset's own eight amounts are totalled at offsets 120 to 176, as the asset holds
        // them, beside the amounts of the line.
        for (std::size_t i = 0; i < 8; ++i)
            somaQuebra(V(120) + i, 120 + 8 * i, bem.ValoresProprios[i].int64);
        // These six positions take no part in the sums and are held at zero.
        for (std::size_t offset = 184; offset <= 224; offset += 8)
            m_valoresQuebra[V(offset)] = 0;

        // The level's totals are packed without the gap at offset 40: five amounts from 0 to 32,
        // nine from 48 to 112, then the asset's own eight, 22 in all. So offset 48 lands in
        // Totais[5], not [6]; whoever reads the totals must use the same order.
        NoNivelPlanta nivel{};
        std::size_t k = 0;
        for (std::size_t offset = 0; offset <= 32; offset += 8)
            nivel.Totais[k++] = v[V(offset)];
        for (std::size_t offset = 48; offset <= 112; offset += 8)
            nivel.Totais[k++] = v[V(offset)];
        for (std::size_t i = 0; i < 8; ++i)
            nivel.Totais[k++] = bem.ValoresProprios[i].int64;
        m_filaNiveisPlanta.SomaTopo(nivel);
        if (estourou) {
            // The queue may have no top node; the message then goes out with an empty
            // classification.
            const NoNivelPlanta* topo = m_filaNiveisPlanta.Topo();
            std::string classificacao = topo ? qk::FixedString(topo->Classificacao) : std::string();
            classificacao.erase(classificacao.find_last_not_of(' ') + 1);
            AnotaEstouroSoma("o total da quebra " + std::string(m_modo == CFilaNiveisPlanta::kPlanta ? "da planta " : "do local ") +
                             classificacao + " (" + nome(estouroQuebra) + ")");
        }
    } else {
        // 6.
        v[V(392)] = 0;
    }

    // 7.
    Memorias().SetRegistro576(v.data());
}

void CMAPlantaBemNivel::ImprimeTransacoes(const RegBem& bem, int sinal, WORD idItem)
{
    ListaTransacoes(bem.IdBem, m_parametros.datinit, m_parametros.datfimt, kTransferencia, sinal, idItem);
}

// Prints the asset's transactions dated from `inicio` to `fim` whose kind the request selects, and
// adds the kinds that have a total into m_movimentos. `sinal` turns the amounts as the asset's
// were turned, and `idItem` is the plant or location being listed, which decides whether a
// transfer is an exit or an entry. A failed read of a transaction, a transfer's place or a history
// ends the listing for this asset.
void CMAPlantaBemNivel::ListaTransacoes(DWORD idBem, WORD inicio, WORD fim, int /*tipo*/, int sinal, WORD idItem)
{
    CMemorias& memorias = Memorias();
    const DCP_REL_PARAMETROS& p = m_parametros;

    // 1.
    DWORD quantidade = 0;
    DWORD reservado = 0;
    if (FAILED(hrUltimo = m_interfaces.Transacoes()->QuantidadeDoBem(idBem, &quantidade, &reservado)) ||
        quantidade == 0)
        return;
    // LeIds gets no asset id, only the count and the buffer, so it relies on the QuantidadeDoBem
    // call just before it; no other query to this server may come between them.
    std::vector<DWORD> ids(quantidade);
    if (FAILED(hrUltimo = m_interfaces.Transacoes()->LeIds(quantidade, ids.data())))
        return;

    for (DWORD id : ids) {
        // 2.
        RegTransacao t{};
        if (FAILED(hrUltimo = m_interfaces.Transacoes()->LeTransacao(id, &t)))
            return;
        // The kind is in bits 1 to 8: 0x20016 shifted right by one and masked gives 11, a
        // transfer, and the 0x20000 bit tested later does not disturb it.
        const int tipo = static_cast<int>((t.Atributos >> 1) & 0xFF);
        // Both ends of the period are included.
        if (t.Data < inicio || t.Data > fim)
            continue;

        // 3. The kind's label and total.
        const char* rotulo = nullptr;
        // -1 stands for a kind that is printed but has no total, as with "Desmembramento" and
        // "Aglutinação". A null label means the transaction is not printed at all.
        int movimento = -1;
        switch (tipo) {
        case 5: if (p.bembto) { rotulo = "Baixa Total"; movimento = kBaixaTotal; } break;
        case 6: if (p.bembpa) { rotulo = "Baixa Parcial"; movimento = kBaixaParcial; } break;
        case 7: if (p.bemvto) { rotulo = "Venda Total"; movimento = kVendaTotal; } break;
        case 8: if (p.bemvpa) { rotulo = "Venda Parcial"; movimento = kVendaParcial; } break;
        case 9:
        case 21:
        case 22: if (p.bemdes) rotulo = "Desmembramento"; break;
        case 10:
        case 20: if (p.bemagl) rotulo = "Aglutinação"; break;
        case kTransferencia:
            if (p.bemtra) {
                // 4. The places of the transfer; out of the item that it leaves.
                ItemPlantaLocal item{};
                // The four places are read one after another into the same record, cleared before
                // each reuse so that nothing of the previous place carries over.
                if (FAILED(hrUltimo = m_interfaces.Plantas()->LePlanta(t.PlantaOrigem, &item)))
                    return;
                memorias.SetPlantaOrigem(&item);
                item = {};
                if (FAILED(hrUltimo = m_interfaces.Plantas()->LePlanta(t.PlantaDestino, &item)))
                    return;
                memorias.SetPlantaDestino(&item);
                item = {};
                if (FAILED(hrUltimo = m_interfaces.Locais()->LeLocal(t.LocalOrigem, &item)))
                    return;
                memorias.SetLocalOrigem(&item);
                item = {};
                if (FAILED(hrUltimo = m_interfaces.Locais()->LeLocal(t.LocalDestino, &item)))
                    return;
                memorias.SetLocalDestino(&item);
                // The origin is compared in the terms of the listing, plant or location. While
                // item 12 is listed, a transfer from 12 to 15 is an exit; under item 15 the same
                // transaction is an entry.
                const WORD origem = m_modo == MODO_PLANTA ? t.PlantaOrigem : t.LocalOrigem;
                const bool saida = idItem == origem;
                // Without either bit the label stays null, and the transfer is passed over below
                // although its places were read.
                if ((t.Atributos & kBitsTransferencia) != 0) {
                    rotulo = saida ? "Saída Transf." : "Entrada Transf.";
                    movimento = saida ? kSaida : kEntrada;
                }
            }
            break;
        default: break;
        }
        if (!rotulo)
            continue;

        // 5. The amounts, signed by the natures; the kinds with a total add into it.
        t.Valores[5].int64 = moeda::Soma(t.Valores[5].int64, t.Valores[7].int64);
        std::int64_t valor1535 = moeda::Soma(t.Montantes[0].int64, t.Valores[0].int64);
        std::int64_t valor1536 = moeda::Soma(valor1535, moeda::Oposto(t.Valores[5].int64));
        memorias.cyValoresTransacao[4].int64 = moeda::ComSinal(valor1535, sinal);
        memorias.cyValoresTransacao[5].int64 = moeda::ComSinal(valor1536, sinal);
        t.Montantes[0].int64 = moeda::ComSinal(t.Montantes[0].int64, sinal);
        t.Montantes[1].int64 = moeda::ComSinal(t.Montantes[1].int64, sinal);
        for (std::size_t i = 0; i < std::extent_v<decltype(RegTransacao::Valores)>; ++i)
            t.Valores[i].int64 = moeda::ComSinal(t.Valores[i].int64, sinal);
        // The amounts are already signed here, so assets of opposite nature offset each other in
        // the total.
        if (movimento >= 0) {
            Movimento& total = m_movimentos[static_cast<std::size_t>(movimento)];
            RegTransacao& a = total.acumulado;
            a.Montantes[0].int64 = moeda::Soma(a.Montantes[0].int64, t.Montantes[0].int64);
            a.Montantes[1].int64 = moeda::Soma(a.Montantes[1].int64, t.Montantes[1].int64);
            for (std::size_t i = 0; i < std::extent_v<decltype(RegTransacao::Valores)>; ++i)
                a.Valores[i].int64 = moeda::Soma(a.Valores[i].int64, t.Valores[i].int64);
            // Marks the total as having received at least one transaction, which a sum of zero
            // could not tell.
            total.ativo = true;
        }

        // 6. The line.
        if (t.Historico != 0) {
            RegHistorico historico{};
            if (FAILED(hrUltimo = m_interfaces.Historicos()->LeHistorico(t.Historico, &historico)))
                return;
            ExpandeHistorico(historico, t.Complemento, sizeof t.Complemento, memorias.Trabalho.W15);
            const std::string curto(qk::FixedText(historico.TextoCurto));
            memorias.SetTexto(&AreaTrabalho::W13, curto.c_str());
            const auto numero = [&](WORD& filial) {
                RegEmpresa empresa{};
                hrUltimo = m_interfaces.Filial()->LeEmpresa(filial, &empresa, 1);
                filial = empresa.CodigoFilial;
            };
            numero(t.FilialOrigem);
            numero(t.FilialDestino);
        } else {
            // Without a history record the transaction's own complement is the whole text, and W13
            // is left as the clearing after the previous band left it.
            const std::string complemento(qk::FixedText(t.Complemento, kComplementoHistoricoMAPlantaBemNivel));
            memorias.SetTexto(&AreaTrabalho::W15, complemento.c_str());
        }
        memorias.SetTexto(&AreaTrabalho::W3, rotulo);
        memorias.SetTransacao(&t);
        m_impressao.ImprimeFaixa(FAIXA_TRANSACAO, true, false, false, 0);
        // Cleared after each band because the branch without history does not set W13; the short
        // text of this transaction would otherwise appear on the next one.
        memorias.SetTexto(&AreaTrabalho::W13, "");
        memorias.SetTexto(&AreaTrabalho::W15, "");
    }

    // 7.
    hrUltimo = m_interfaces.Bens()->Fecha();
}
