// The general asset listing (report method 2).
#include "ZTCPGeradorS/reports/bens/MABens.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/AuxiliaresBens.h"
#include "ZTCPGeradorS/reports/bens/MABensComum.h"
#include "ZTCPGeradorS/reports/VocabularioBens.h"
#include "framework/Arredonda.h"
#include "framework/BemPisCofins.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/TextoRelatorio.h"
#include "idl/suite/IAcessoFiliais.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

// ---- The run of method 2 --------------------------------------------------------------------

bool CMABens::Imprime()
{
    if (!IniciaExecucao(mabens::kErroConecta))
        return false;
    // CalculaFimDepreciacao writes the depreciation end date here for each asset it is given;
    // starting from zero, a run that prints no asset leaves no date from an earlier one.
    Memorias().Trabalho.W25 = 0;

    // The text printer exists only when the layout uses extra texts, and ImprimeBem takes a null
    // m_pTextos as "no band 22", so it must not be created unconditionally.
    if (m_grupos.textos) {
        m_pTextos = std::make_unique<CImprimeTextosBem>(&m_impressao, mabens::kFaixaTexto);
        if (m_pTextos->Conecta(m_empresa.c_str(), m_usuario, m_secao) != 0)
            return false;
    }

    const DCP_REL_PARAMETROS& p = m_parametros;
    // The selection is started, then filtered, then ordered, all before the loader is connected.
    // Each step has its own error number, so the caller can tell which one refused.
    if (m_servidores.Bens()->IniciaSelecao() != S_OK) {
        nErroRelatorio = mabens::kErroSelecao;
        return false;
    }
    // The value-base and status filter; the loader takes the same 16 bytes as two 64-bit words.
    const RegFiltroBens blocoFiltro = mabens::FiltroBens(p);
    std::uint64_t filtro[2]{};
    // If a field is added to RegFiltroBens the build stops here, instead of the copy below running
    // past the two words or dropping part of the filter.
    static_assert(sizeof filtro == sizeof(RegFiltroBens));
    std::memcpy(filtro, &blocoFiltro, sizeof filtro);
    if (m_servidores.Bens()->DefineFiltro(&blocoFiltro) != S_OK) {
        nErroRelatorio = mabens::kErroFiltro;
        return false;
    }
    if (m_servidores.Bens()->DefineOrdem(mabens::OrdemBens(p)) != S_OK) {
        nErroRelatorio = mabens::kErroOrdem;
        return false;
    }

    // The loader.
    int erro = 0;
    // The loader brings just the short order records; PassaBens later fetches the full record of
    // each asset it keeps, one at a time, through VerificaCiap. The option is set before Conecta
    // and CarregaBens.
    m_pCarga = std::make_unique<CCargaBens>();
    m_pCarga->SetApenasOrdem(true);
    m_pCarga->Conecta(&erro, m_empresa.c_str(), m_usuario, m_secao, m_parametros, &m_pesquisa, filtro);
    m_pCarga->SetDataCalculo(p.DT_CALCULO);
    if (m_nPosicoesBens != 0 && m_pPosicoesBens) {
        // The request's positions are structures, while the loader takes a plain array of numbers,
        // so the position numbers are gathered into one first. With no positions given,
        // SetPonteiros is not called at all.
        std::vector<DWORD> ids(m_nPosicoesBens);
        for (std::uint32_t i = 0; i < m_nPosicoesBens; ++i)
            ids[i] = m_pPosicoesBens[i].nPosicao;
        m_pCarga->SetPonteiros(0, static_cast<DWORD>(ids.size()), ids.data());
    }
    // This tests the result of Conecta, once the date and positions have been handed over;
    // CarregaBens reports through the same variable just below.
    if (erro != 0)
        return false;

    DWORD n = 0;
    m_pCarga->CarregaBens(&erro, &n);
    if (erro != 0) {
        char mensagem[CCargaBens::TAM_MENSAGEM]{};
        m_pCarga->GetMensagemErro(mensagem);
        // The loader's text is passed as an argument, not as the format, so a percent sign in it
        // prints as itself. It is stored here as it came; the copy for Erro gets the "ERRO:"
        // prefix.
        std::snprintf(Memorias().sMsgErro, sizeof Memorias().sMsgErro, "%s", mensagem);
        char texto[sizeof m_sErro];
        // Bounded to the 200-byte error text: a long loader text is cut.
        if (std::snprintf(texto, sizeof texto, "ERRO: %s.", mensagem) < 0)
            texto[0] = '\0';
        Erro(static_cast<std::int16_t>(erro), texto, 324);
        return false;
    }

    if (n > 0) {
        // This run asks the transactions server for an asset's transactions, never the loader.
        m_pCarga->LiberaResumos();
        // From here on a position means an index into m_bens: the announced blocks, the value
        // blocks and m_filiaisLidas all rely on its order and size staying fixed until the run
        // ends.
        m_bens = m_pCarga->EntregaOrdem();
        m_pesquisa.ATIVARFILIAIS = 1;
    }
    m_blocoValores.clear();
    m_erroValores = false;
    // One entry per asset, -1 until its full record has been read, then its branch number. Without
    // a break by branch the vector is empty, and the "posicao < size()" tests elsewhere switch off
    // the skipping of assets already known.
    m_filiaisLidas.assign(p.cQuebrarBensPorFilial == 's' ? m_bens.size() : 0, -1);
    // The first block of values is read before anything is printed, so a failing values server
    // ends the run with no pages begun. Nothing has been read yet, so the block comes out complete
    // and branch 0 does not matter: the first pass finds it ready.
    if (n > 0 && p.calcul == 1 && !ValoresDaPosicao(0, 0)) {
        nErroRelatorio = mabens::kErroValores;
        return false;
    }

    bool leiturasOk = true;
    // With a break by branch, each turn prints the assets of its own branch. With 'n' the loop
    // leaves after the first turn, whose pass takes the assets of all branches under the first
    // branch's company data.
    for (const WORD filial : m_filiais) {
        RegEmpresa empresa{};
        if (m_servidores.Filial()->LeEmpresa(filial, &empresa, 1) < 0) {
            nErroRelatorio = mabens::kErroEmpresa;
            return false;
        }
        Memorias().SetEmpresa(&empresa);
        // The string is allocated by the server and owned here: it is converted, then given back
        // with SysFreeString.
        BSTR nome = nullptr;
        if (m_servidores.Filial()->LeTextoFilial(filial, &nome, 0) < 0) {
            nErroRelatorio = mabens::kErroTextoFilial;
            return false;
        }
        Memorias().SetTextoFilial(qk::BstrToLatin1(nome).c_str());
        SysFreeString(nome);

        if (n > 0) {
            // The supplier server is opened once, at the first branch with assets. A failure is
            // reported and the listing goes on; the object stays in place, so later branches do
            // not try to open it again.
            if (m_grupos.fornecedor && !m_pFornecedor) {
                m_pFornecedor = std::make_unique<CQKCFRT>();
                if (m_pFornecedor->Abre(m_empresa.c_str(), m_usuario, static_cast<DWORD>(m_secao)) != 0)
                    Erro(mabens::kErroFornecedor, "ERRO ao inicializar Servidor de Cliente/Fornecedor! ", 407);
            }
            if (p.cLstaBensComVS == 's' || p.cLstaBensComVS == 'x')
                PreparaBasesMarcadas();
            // A full record that cannot be read ends this pass; the run then answers false.
            if (!PassaBens(filial))
                leiturasOk = false;
            // Unlike an unreadable record, which still lets this branch's band and the following
            // branches print, a failed block of values ends the whole run.
            if (m_erroValores) {
                nErroRelatorio = mabens::kErroValores;
                return false;
            }
            // The branch band comes after the assets of its pass, not before them.
            m_impressao.SetGravaPaginas(true);
            m_impressao.ImprimeFaixa(mabens::kFaixaFilial, true, false, false, 0);
        }
        if (p.cQuebrarBensPorFilial == 'n')
            break;
    }

    TerminaExecucao(mabens::kFaixaTotal);
    // The run's large arrays go back to the system, not kept for the next request: the next
    // listing's load takes an array larger than any of them first.
    m_bens = {};
    // Exchanging with an empty vector moves the old storage into a temporary that dies at the end
    // of the statement, so the capacity goes too; clear() would keep it.
    std::exchange(m_blocoValores, {});
    std::exchange(m_filiaisLidas, {});
    qk::platform::DevolveGuardados();
    return leiturasOk;
}

// Prepares the two listings limited to marked value bases. It collects the codes having a record
// in a base marked 's', then sets the flags of those bases: 's' turns them off, 'x' turns them on.
// It runs again for each branch pass without harm, as a flag already changed stays as it is and
// the list is rebuilt from empty.
void CMABens::PreparaBasesMarcadas()
{
    DCP_REL_PARAMETROS& p = m_parametros;
    m_codigosMarcados.clear();
    for (const RegOrdemBem& registro : m_bens) {
        const unsigned base = vocabulario::TipoValor(registro.Tipo);
        if (vocabulario::MarcaTipoValor(p, base) != 's')
            continue;
        std::string codigo = auxbens::Texto(registro.CodBem);
        // One asset code can have records in several bases, so a code already in the list is not
        // added twice.
        if (std::find(m_codigosMarcados.begin(), m_codigosMarcados.end(), codigo) == m_codigosMarcados.end())
            m_codigosMarcados.push_back(std::move(codigo));
    }
    for (unsigned base = 0; base < vocabulario::kTiposValor; ++base) {
        std::uint8_t& flag = *vocabulario::FlagTipoValor(p, base);
        if (vocabulario::MarcaTipoValor(p, base) != 's')
            continue;
        if (p.cLstaBensComVS == 's' && flag != 0)
            flag = 0;
        else if (p.cLstaBensComVS == 'x' && flag == 0)
            flag = 1;
    }
}

// Keeps a record when its code is in the marked list and its base is not switched off. Say code A
// has records in bases 0 and 1, and only base 1 is marked 's', with base 0 flagged on. Under
// option 's' base 1 has flag 0 and mark 's', so just the base 0 record is listed; under 'x' base 1
// has flag 1 and both are.
bool CMABens::NaListaMarcada(const RegOrdemBem& registro) const
{
    const std::string codigo = auxbens::Texto(registro.CodBem);
    if (std::find(m_codigosMarcados.begin(), m_codigosMarcados.end(), codigo) == m_codigosMarcados.end())
        return false;
    const unsigned base = vocabulario::TipoValor(registro.Tipo);
    // The base comes from the record here, not from a loop over the known bases, so a null flag is
    // possible and counts as switched off.
    const std::uint8_t* flag = vocabulario::FlagTipoValor(m_parametros, base);
    const char marca = vocabulario::MarcaTipoValor(m_parametros, base);
    return !((!flag || *flag == 0) && (marca == 's' || marca == '\0'));
}

// Walks m_bens in order, applies the filters and prints what remains. A false answer means a full
// record or a block of values could not be read; m_erroValores tells the caller which. Errors in
// the aggregate, the species or the transactions are reported and the walk goes on.
bool CMABens::PassaBens(WORD filial)
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    const bool comPeriodo = p.datinit != 0 || p.datfimt != 0;
    // Each pass announces its own blocks, since the assets it will read differ from those of the
    // pass before.
    m_fimAnunciado = 0;
    for (std::size_t posicao = 0; posicao < m_bens.size(); ++posicao) {
        const RegOrdemBem& registro = m_bens[posicao];
        // This test needs no server call, so it comes before the announcement and the full read.
        if (!LidoNoPasse(posicao, filial))
            continue;
        if (posicao >= m_fimAnunciado)
            AnunciaBloco(posicao, filial);
        m_bem = {};
        if (m_pCarga->VerificaCiap(registro, &m_bem) != 0)
            return false;
        // The branch is noted before the branch test, so that an asset refused now is skipped
        // unread by the passes of other branches. It must also be the number as read: ImprimeBem
        // later replaces m_bem.Filial with the branch code.
        if (posicao < m_filiaisLidas.size())
            m_filiaisLidas[posicao] = m_bem.Filial;
        if (p.cQuebrarBensPorFilial == 's' && m_bem.Filial != filial)
            continue;
        m_agregado = {};
        if (m_bem.IdPrincipal != 0) {
            hrUltimo = m_servidores.Bens()->LeChave(m_bem.IdPrincipal, &m_agregado);
            if (hrUltimo != S_OK) {
                // A failed read may have filled part of the record, so it is emptied again; the
                // asset is then printed with no aggregate code.
                m_agregado = {};
                ErroBem(mabens::kErroAgregado, "ERRO a ler BEM Agregado! ->CodBem: %s Adicao: %u .", 555);
            }
        }
        // The month is copied to a local because the records are packed and the function takes a
        // pointer. An asset acquired after the calculation month is left out when values are
        // calculated.
        const WORD aquisicao = m_bem.DataAquisicao;
        if (p.calcul && p.DT_CALCULO < DiaParaCompetencia(&aquisicao))
            continue;
        if (mabens::ForaDaDataPedida(p, m_bem.Atributos))
            continue;
        if (m_nPosicoesEspecies != 0 && !EspecieSelecionada(m_bem.Especie))
            continue;
        // Emptied for each asset, so one with species 0 does not show the description and code of
        // the asset before it.
        m_registroEspecie = {};
        if (m_bem.Especie != 0) {
            const HRESULT hr = m_especie.LeEspecie(m_bem.Especie, &m_registroEspecie);
            m_especie.VerificaErro(mabens::kFonte, 589);
            if (hr != S_OK)
                ErroBem(mabens::kErroEspecie, "ESPECIE não cadastrada ou invalida! ->CodBem: %s Adicao: %u .", 595);
        }

        // Null means "no calculated values" to the steps that follow. The pointer leads into
        // m_blocoValores and holds until ValoresDaPosicao loads another block, which is why it is
        // fetched anew for each asset.
        m_valoresBem = nullptr;
        if (p.calcul == 1) {
            m_valoresBem = ValoresDaPosicao(posicao, filial);
            if (m_erroValores)
                return false;
        }
        CalculaFimDepreciacao(posicao);
        if (!FiltraPeriodoBem(m_bem))
            continue;
        if (comPeriodo) {
            // With a period given, an asset is listed if at least one selected transaction is
            // found. It starts false, so a failed search that leaves it untouched reports the
            // error and also drops the asset.
            bool encontrou = false;
            const int resultado = TemTransacaoSelecionada(m_bem.IdBem, encontrou);
            if (resultado != 0)
                ErroBem(mabens::kErroTransacoes, "ERRO ao Localizar as transações! ->CodBem: %s Adicao: %u .", 616);
            if (!encontrou)
                continue;
        }
        if (p.bensdrep == 1 && m_valoresBem && mabens::DepreciacaoAlemDoValor(*m_valoresBem, m_bem))
            continue;
        ImprimeBem(posicao);
    }
    return true;
}

// Tells whether this pass has to read the asset, from what is known without a server call.
// PassaBens and IdsDoBloco both ask it, so the assets announced are the ones then read. In the
// pass of branch 5, a noted branch of 3 is skipped, while -1 (not read yet) or 5 is read.
bool CMABens::LidoNoPasse(std::size_t posicao, WORD filial) const
{
    const RegOrdemBem& registro = m_bens[posicao];
    if (!BemSelecionado(registro.IdBem))
        return false;
    const bool marcadas = m_parametros.cLstaBensComVS == 's' || m_parametros.cLstaBensComVS == 'x';
    if (marcadas && !NaListaMarcada(registro))
        return false;
    // Read by an earlier pass at this request's state: the read gives the same record.
    return !(posicao < m_filiaisLidas.size() && m_filiaisLidas[posicao] >= 0 && m_filiaisLidas[posicao] != filial);
}

std::vector<DWORD> CMABens::IdsDoBloco(std::size_t bloco, WORD filial) const
{
    // Both ends are held to the size of the list. With 250 assets and blocks of 100, block 2 would
    // cover 200 to 249 and block 3 would start and end at 250, giving an empty list; AnunciaBloco
    // relies on this when it asks for the block after the last.
    const std::size_t inicio = std::min(m_bens.size(), bloco * kBlocoAnunciado);
    const std::size_t fim = std::min(m_bens.size(), inicio + kBlocoAnunciado);
    std::vector<DWORD> ids;
    ids.reserve(fim - inicio);
    for (std::size_t i = inicio; i < fim; ++i)
        if (LidoNoPasse(i, filial))
            ids.push_back(m_bens[i].IdBem);
    return ids;
}

void CMABens::AnunciaBloco(std::size_t posicao, WORD filial)
{
    const std::size_t bloco = posicao / kBlocoAnunciado;
    // PassaBens announces again at the first asset it keeps from this position on. With blocks of
    // 100, position 130 belongs to block 1 and the next announcement waits for position 200 or
    // later.
    m_fimAnunciado = std::min(m_bens.size(), (bloco + 1) * kBlocoAnunciado);
    // A block's assets depend on the reads of earlier passes only: the next block's, named
    // now for the servers to read meanwhile, are those it has when it is announced.
    const std::vector<DWORD> ids = IdsDoBloco(bloco, filial);
    const std::vector<DWORD> seguintes = IdsDoBloco(bloco + 1, filial);
    // Only what the reads take: a server that cannot read the block answers each read as before.
    m_pCarga->AnunciaBens(ids, seguintes);
    m_servidores.Transacoes()->AnunciaBens(static_cast<DWORD>(ids.size()), ids.data(),
                                           static_cast<DWORD>(seguintes.size()), seguintes.data());
}

// Gives the calculated values of one asset, reading them a block at a time. A null answer is
// either a position past the end or a failed read, and just the failed read sets m_erroValores.
// The pointer is good until a call that loads another block.
const RegValoresCalculados* CMABens::ValoresDaPosicao(std::size_t posicao, WORD filial)
{
    if (posicao >= m_bens.size())
        return nullptr;
    // A block read for one branch pass lacks the assets of the others.
    if (posicao < m_inicioBloco || posicao >= m_inicioBloco + m_blocoValores.size() ||
        (!m_blocoCompleto && filial != m_filialBloco)) {
        // Rounded down to a multiple of the block size, so a block starts at the same place
        // whichever of its assets is asked for first: with blocks of 100, position 130 starts at
        // 100.
        m_inicioBloco = posicao - posicao % kBlocoValores;
        const std::size_t n = std::min(kBlocoValores, m_bens.size() - m_inicioBloco);
        // A later branch pass goes past the assets of other branches: only the others are read.
        std::vector<DWORD> ids;
        std::vector<std::uint32_t> lugares;
        ids.reserve(n);
        lugares.reserve(n);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = m_inicioBloco + k;
            if (i < m_filiaisLidas.size() && m_filiaisLidas[i] >= 0 && m_filiaisLidas[i] != filial)
                continue;
            ids.push_back(m_bens[i].IdBem);
            // The place within the block is kept beside each id, because a shortened list no
            // longer matches the positions. With places 0, 2 and 5 read, the second result belongs
            // in place 2.
            lugares.push_back(static_cast<std::uint32_t>(k));
        }
        // The block keeps its full length even when some assets are left out; their places stay
        // zero, and the index computed on return remains right.
        m_blocoValores.assign(n, RegValoresCalculados{});
        m_blocoCompleto = ids.size() == n;
        m_filialBloco = filial;
        if (!ids.empty()) {
            // A whole block is read in place; a branch pass's share of one beside it, then put
            // in the places of its assets.
            std::vector<RegValoresCalculados> lidos(m_blocoCompleto ? 0 : ids.size());
            RegValoresCalculados* destino = m_blocoCompleto ? m_blocoValores.data() : lidos.data();
            const WORD mes = m_parametros.DT_CALCULO;
            if (m_servidores.Valores()->LeValoresLista(static_cast<DWORD>(ids.size()), &mes, destino, 4, ids.data(),
                                                       ids.front(), ids.back()) != S_OK) {
                // An emptied block matches no position, so a later call reads again instead of
                // returning zeros as if they were values.
                m_blocoValores.clear();
                m_erroValores = true;
                return nullptr;
            }
            // For a whole block lidos is empty and this loop does nothing, the results being
            // already in place.
            for (std::size_t j = 0; j < lidos.size(); ++j)
                m_blocoValores[lugares[j]] = lidos[j];
        }
    }
    return &m_blocoValores[posicao - m_inicioBloco];
}

// Works out the date on which depreciation ends and leaves it in W25. It stays 0 when there are no
// calculated values or when the monthly amount is zero or negative, which also keeps the division
// away from zero. It reads m_valoresBem, so PassaBens must set that first.
void CMABens::CalculaFimDepreciacao(std::size_t /*posicao*/)
{
    WORD& fim = Memorias().Trabalho.W25;
    fim = 0;
    if (!m_valoresBem)
        return;
    const RegValoresCalculados& v = *m_valoresBem;
    const std::int64_t divisor = auxbens::Moeda(&v, 114);
    if (divisor <= 0)
        return;
    // A tiny monthly amount gives a count far beyond any month: held within an int's reach
    // as on the asset card, the month then wraps as a 16-bit month number.
    const double meses = auxbens::MesesAteFimDepreciacao(auxbens::Moeda(&v, 18), auxbens::Moeda(&v, 82), divisor);
    // The cast drops the fraction: month 1200 plus 14.7 gives 1214. The sum is made as an int and
    // then cut to 16 bits, so 65530 plus 10 gives 4.
    const WORD mes = static_cast<WORD>(m_parametros.DT_CALCULO + static_cast<int>(meses));
    fim = DiaDoMesEmDma(31, &mes);
}

// ---- Composition of one asset ---------------------------------------------------------------

void CMABens::ImprimeBem(std::size_t posicao)
{
    // Failed lookups along the way go to ErroBem and the asset is still printed. The order
    // matters: records are filled first, then published, and the bands are printed last, the
    // asset's own before its texts, rates and transactions.
    CMemorias& memorias = Memorias();
    const DCP_REL_PARAMETROS& p = m_parametros;

    // 1. Age in months.
    ContaMesesBem();

    // 2. Supplier.
    if (m_grupos.fornecedor && m_bem.Fornecedor != 0) {
        m_parceiro = {};
        m_parceiro.Registro.Codigo = m_bem.Fornecedor;
        if (!m_pFornecedor || m_pFornecedor->Le(&m_parceiro, 0) != 0)
            ErroBem(113, "FORNECEDOR não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 678);
    }

    // 3. The records of the listing and the asset's Plano Patrimonial account.
    m_registro494 = {};
    m_registro576 = {};
    m_contaPatrimonial = {};
    if ((hrUltimo = LeContaPatrimonial(m_bem.ContaPatrimonial, &m_contaPatrimonial)) != S_OK)
        ErroBem(114, "Conta CP não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 695);
    // Taken now because step 7 clears and rereads the account, while the nature in step 9 must
    // come from this first read.
    const DWORD atributosConta = m_contaPatrimonial.Atributos;

    // 4. The four cached lookups.
    LeContasGuardadas();

    // 5, 6. Plant and location.
    if (m_grupos.planta) {
        m_planta = {};
        if ((hrUltimo = LePlantaLida(m_bem.Planta, &m_planta)) != S_OK)
            ErroBem(120, "PLANTA não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 785);
    }
    if (m_grupos.local) {
        m_local = {};
        if ((hrUltimo = LeLocalLido(m_bem.Local, &m_local)) != S_OK)
            ErroBem(121, "LOCAL não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 797);
    }

    // 7. Accounting account (the account lookup keeps the location's number 121).
    if (m_grupos.conta) {
        m_contaPatrimonial = {};
        if ((hrUltimo = LeContaPatrimonial(m_bem.ContaPatrimonial, &m_contaPatrimonial)) != S_OK)
            ErroBem(121, "Conta CP não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 809);
        const DWORD id = m_contaPatrimonial.IdContaContabil;
        m_contaContabil = {};
        if ((hrUltimo = LeContaContabil(id, &m_contaContabil)) != S_OK)
            ErroBem(122, "Conta QK não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 818);
        m_paralelaContabil = {};
        // 16021 is the server's "found".
        hrUltimo = LeParalelaContabil(id, &m_paralelaContabil);
        if (hrUltimo != S_OK && hrUltimo != 16021)
            ErroBem(124, "Conta Paralela QK não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 827);
    }

    // 8. Managerial account.
    if (m_grupos.gerencial) {
        const DWORD id = m_bem.ContaGerencial;
        m_contaGerencial = {};
        // An asset without a managerial account has id 0, and failing to find that one is not
        // reported.
        if ((hrUltimo = LeContaGerencial(id, &m_contaGerencial)) != S_OK && id != 0)
            ErroBem(125, "GERENCIAL não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 839);
        m_paralelaGerencial = {};
        if ((hrUltimo = LeParalelaGerencial(id, &m_paralelaGerencial)) != S_OK)
            ErroBem(319, "Descrição Paralela ->GERENCIAL não cadastrada! ->CodBem: %s Adicao: %u .", 847);
        // This replaces the parallel description that LeContasGuardadas published in step 4.
        memorias.SetDescricaoParalelaGerencial(&m_paralelaGerencial);
    }

    // 9. Listing record.
    if (m_grupos.registro494) {
        const unsigned natureza = vocabulario::NaturezaBem(m_bem.Atributos, atributosConta);
        ComoeRegistro494(vocabulario::TextoTipoValor(vocabulario::TipoValor(m_bem.Tipo)),
                         vocabulario::TextoNatureza1(natureza));
    }

    // 10. Values (every run).
    ComoeValores(posicao);

    // 11. Branch codes in place of the branch numbers.
    m_bem.Filial = CodigoFilial(m_bem.Filial);
    m_bem.SegundaFilial = CodigoFilial(m_bem.SegundaFilial);

    // 12, 13. Values into the variables; the history.
    memorias.SetRegistro576(&m_registro576);
    memorias.SetTexto(&AreaTrabalho::W14, "");
    memorias.SetTexto(&AreaTrabalho::W12, "");
    // With history code 0 nothing is read, and the two texts stay as emptied just above.
    if (m_bem.Historico != 0)
        LeHistorico();

    // 14. The aggregate's text.
    memorias.SetTexto(&AreaTrabalho::W1, auxbens::Texto(m_agregado.CodBem).c_str());

    // 15. The used groups.
    PublicaGrupos(true);

    // 16. Band 1.
    m_impressao.SetGravaPaginas(true);
    m_impressao.ImprimeFaixa(mabens::kFaixaBem, true, false, false, 0);

    // 17. Extra texts (band 22).
    if (m_pTextos && !m_pTextos->Imprime(m_bem.ChaveTextos))
        ErroBem(0, "Problema ao imprimir informações extras do bem! ->CodBem: %s Adicao: %u .", 1085);

    // 18. Special rates (band 21).
    m_taxas.SetBem(m_bem);
    m_taxas.ListaTaxas(p.DT_CALCULO, m_listaTaxas);
    for (const TaxaEspecialDatada& taxa : m_listaTaxas.entradas) {
        memorias.SetRegistro18(&taxa);
        m_impressao.ImprimeFaixa(mabens::kFaixaTaxa, true, false, false, 0);
    }

    // 19. Transactions.
    if (p.datinit != 0 || p.datfimt != 0) {
        if (ImprimeTransacoesPeriodo(m_bem.IdBem) != 0)
            ErroBem(0, "Problema ao Ler Transacoes ! ->CodBem: %s Adicao: %u .", 1107);
    } else if (ImprimeTodasTransacoes(m_bem.IdBem) != 0) {
        ErroBem(0, "Problema ao Ler Transacoes ! ->CodBem: %s Adicao: %u .", 1117);
    }
}

// Keeps the last account read of each of four kinds, so that neighbouring assets with the same
// account cost no new read. The publishing calls stay outside the tests because they are due for
// each asset, read or not. It needs m_contaPatrimonial already read for this asset.
void CMABens::LeContasGuardadas()
{
    CMemorias& memorias = Memorias();
    if (m_bem.ContaPatrimonial != m_ultimaConta) {
        // The key is stored before the read, so an account that fails is reported once for a row
        // of assets sharing it, not once per asset.
        m_ultimaConta = m_bem.ContaPatrimonial;
        m_cacheConta = {};
        const DWORD id = m_contaPatrimonial.IdContaContabil;
        if ((hrUltimo = LeContaContabil(id, &m_cacheConta)) != S_OK && id != 0)
            ErroBem(115, "Conta QK não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 710);
    }
    memorias.SetContaDestino(&m_cacheConta);
    if (m_bem.ContaPatrimonialInclusao != m_ultimaContaInclusao) {
        m_ultimaContaInclusao = m_bem.ContaPatrimonialInclusao;
        m_cacheContaInclusao = {};
        // The inclusion account is needed just for the accounting account it leads to. If it is
        // not found and stays zeroed, the id is 0 and the second message is held back.
        RegContaPatrimonial inclusao{};
        if ((hrUltimo = LeContaPatrimonial(m_bem.ContaPatrimonialInclusao, &inclusao)) != S_OK)
            ErroBem(116, "Conta CP Inclusao não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 725);
        const DWORD id = inclusao.IdContaContabil;
        if ((hrUltimo = LeContaContabil(id, &m_cacheContaInclusao)) != S_OK && id != 0)
            ErroBem(117, "Conta QK Inclusao não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 733);
    }
    memorias.SetContaOrigem(&m_cacheContaInclusao);
    if (m_bem.ContaGerencial != m_ultimaGerencial) {
        m_ultimaGerencial = m_bem.ContaGerencial;
        m_cacheGerencial = {};
        m_cacheParalelaGerencial = {};
        const DWORD id = m_bem.ContaGerencial;
        if ((hrUltimo = LeContaGerencial(id, &m_cacheGerencial)) != S_OK && id != 0)
            ErroBem(118, "GERENCIAL não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 746);
        if ((hrUltimo = LeParalelaGerencial(id, &m_cacheParalelaGerencial)) != S_OK)
            ErroBem(318, "Descrição Paralela ->GERENCIAL não cadastrada! ->CodBem: %s Adicao: %u .", 754);
    }
    memorias.SetDescricaoParalelaGerencial(&m_cacheParalelaGerencial);
    memorias.SetGerencialDestino(&m_cacheGerencial);
    if (m_bem.ContaGerencialInclusao != m_ultimaGerencialInclusao) {
        m_ultimaGerencialInclusao = m_bem.ContaGerencialInclusao;
        m_cacheGerencialInclusao = {};
        const DWORD id = m_bem.ContaGerencialInclusao;
        if ((hrUltimo = LeContaGerencial(id, &m_cacheGerencialInclusao)) != S_OK && id != 0)
            ErroBem(119, "GERENCIAL Inclusao não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .", 771);
    }
    memorias.SetGerencialOrigem(&m_cacheGerencialInclusao);
}

void CMABens::ComoeRegistro494(const char* tipoValor, const char* natureza)
{
    auxbens::Copia(m_registro494.TipoValor, tipoValor);
    auxbens::Copia(m_registro494.TipoBem, vocabulario::TextoTipoBem(vocabulario::TipoBem(m_bem.Tipo)),
                   vocabulario::kLarguraTexto);
    auxbens::Copia(m_registro494.Vinculo, vocabulario::TextoVinculoBem(vocabulario::VinculoBem(m_bem.Vinculo)),
                   vocabulario::kLarguraTexto);
    auxbens::Copia(m_registro494.Natureza, natureza);
    // The species description from its 50th character on is blanked, then trailing blanks go.
    const auto texto = [](const auto& campo) {
        return std::string_view(campo, qk::FixedTextLength(campo, sizeof campo));
    };
    const std::string_view especie = auxbens::SemBrancosFinais(texto(m_registroEspecie.Descricao).substr(0, 49));
    // The separators are always written: species code "MOV" and asset code "1001" give "MOV-1001",
    // and an asset without a species gives "-1001".
    auxbens::Copia(m_registro494.Descricao, {especie, " ", texto(m_bem.Descricao)});
    auxbens::Copia(m_registro494.Codigo,
                   {auxbens::SemBrancosFinais(texto(m_registroEspecie.Codigo)), "-", texto(m_bem.CodBem)});
    auxbens::Copia(m_registro494.PisCofins, CBemPisCofins::TextoIndicadorCredito(&m_bem));
}

// Fills the value record of the line from the kOrigens table: each row names a destination, its
// source in the calculated values and its source in the asset's own record. Calculated values win
// when present; otherwise the own field is used, or zero where the row has none.
void CMABens::ComoeValores(std::size_t posicao)
{
    CalculaIndices();
    static_cast<void>(posicao);
    const RegValoresCalculados* v = m_parametros.calcul == 1 ? m_valoresBem : nullptr;
    for (const mabens::OrigemValor& o : mabens::kOrigens) {
        std::int64_t valor = 0;
        if (v)
            valor = auxbens::Moeda(v, o.calculado);
        else if (o.proprio != mabens::kZero)
            valor = auxbens::Moeda(&m_bem, o.proprio);
        m_registro576.Valores[ValorEm(o.destino)].int64 = valor;
    }
    // A value of the line that leaves the 64-bit range is a fault of the data, named for the
    // request's message.
    auto& valores = m_registro576.Valores;
    const auto estouro = [this](const char* oque) {
        AnotaEstouroSoma(std::string(oque) + " do bem " +
                         std::string(auxbens::SemBrancosFinais(qk::FixedString(m_bem.CodBem))));
    };
    // These two work on the amounts already placed in the record, so they must follow the table
    // loop; the callback runs when a result does not fit and names the asset.
    CorrigidoEResidual(valores, estouro);
    ResidualDosImpressos(valores);
    m_registro576.IndiceFinal = m_indiceFinal;
    m_registro576.IndiceInicial = m_indiceInicial;
    m_registro576.IndiceMes = m_indiceMes;
    m_registro576.Valor568.int64 = v ? auxbens::Moeda(v, 422) : 0;
}

void CMABens::LeHistorico()
{
    RegHistorico historico{};
    if ((hrUltimo = LeHistoricoLido(m_bem.Historico, &historico)) != S_OK) {
        // An unreadable history is not an error here: the record is emptied of anything half read
        // and filled with a text saying so, which then prints in its place.
        historico = {};
        auxbens::Copia(historico.Texto, "Histórico não cadastrado");
        auxbens::Copia(historico.Var2152, "00000");
        auxbens::Copia(historico.Var2154, "00000");
        auxbens::Copia(historico.TextoCurto, "00000");
    }
    PublicaHistorico(historico);
}
