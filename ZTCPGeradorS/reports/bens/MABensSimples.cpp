// The simple asset listing (report method 22).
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

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

// ---- The run of method 22 -------------------------------------------------------------------

bool CMABens::ImprimeSimples()
{
    if (!IniciaExecucao(0))
        return false;

    const DCP_REL_PARAMETROS& p = m_parametros;
    m_servidores.Bens()->IniciaSelecao();
    // The filter and the order are built by the same functions as in the general listing, so both
    // choose and sort assets alike.
    const RegFiltroBens filtro = mabens::FiltroBens(p);
    m_servidores.Bens()->DefineFiltro(&filtro);
    m_servidores.Bens()->DefineOrdem(mabens::OrdemBens(p));

    // One query record serves all branches; just the branch number changes from turn to turn.
    RegConsultaBens consulta{};
    consulta.TipoConsulta = 33;
    consulta.Selecao = 29;
    consulta.Qualificador = 0;
    consulta.Campo228 = 1;
    consulta.BemInicial = p.BEM_INI;
    consulta.BemFinal = p.BEM_FIM;
    consulta.EspecieInicial = p.ESP_INI;
    consulta.EspecieFinal = p.ESP_FIM;
    consulta.TipoPessoa = m_pesquisa.TIPO_PESSOA;
    consulta.CredPisCofins = m_pesquisa.CRED_PIS_COFINS;
    const bool comPeriodo = p.datinit != 0 || p.datfimt != 0;

    for (const WORD filial : m_filiais) {
        consulta.Filial = filial;
        DWORD n = 0;
        m_servidores.Bens()->QuantidadeConsulta(&consulta, &n);
        if (n == 0)
            continue;
        m_pesquisa.ATIVARFILIAIS = 1;
        if (p.pesquisa) {
            // With an advanced search its count replaces the plain one, and starting from 0 means
            // that a call which sets nothing yields no assets.
            n = 0;
            m_servidores.Bens()->QuantidadePesquisa(&m_pesquisa, &n);
        }
        // The list is capped, so a branch with more assets than kMaximoTransacoes is listed up to
        // that number.
        std::vector<DWORD> ids(std::min(n, mabens::kMaximoTransacoes));
        m_servidores.Bens()->LeIdsSelecao(static_cast<DWORD>(ids.size()), ids.data());
        m_valores.clear();
        if (p.calcul == 1 && !ids.empty()) {
            // Values are read in one call for the whole branch, and m_valores[i] belongs to
            // ids[i]. The loop below skips assets but never removes them, which keeps the two
            // aligned.
            m_valores.assign(ids.size(), RegValoresCalculados{});
            const WORD mes = p.DT_CALCULO;
            // The call works on a copy, so the order of ids stays as the loop needs it.
            std::vector<DWORD> copia = ids;
            m_servidores.Valores()->LeValoresLista(static_cast<DWORD>(copia.size()), &mes, m_valores.data(), 4, copia.data(),
                                       copia.front(), copia.back());
        }
        if (m_grupos.fornecedor && !m_pFornecedor) {
            m_pFornecedor = std::make_unique<CQKCFRT>();
            m_pFornecedor->Abre(m_empresa.c_str(), m_usuario, static_cast<DWORD>(m_secao));
        }

        // These three carry the line being built and start afresh in each branch. With codes A, A,
        // B the first record opens A, the second adds to it, the arrival of B prints A, and B is
        // printed after the loop.
        std::string anterior;
        Registro576 acumulador{};
        bool aceito = false;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (!BemSelecionado(ids[i]))
                continue;
            m_bem = {};
            m_registro494 = {};
            m_servidores.Bens()->LeBem(ids[i], &m_bem);
            m_agregado = {};
            if (m_bem.IdPrincipal != 0)
                m_servidores.Bens()->LeChave(m_bem.IdPrincipal, &m_agregado);
            const WORD aquisicao = m_bem.DataAquisicao;
            if (p.calcul && p.DT_CALCULO < DiaParaCompetencia(&aquisicao))
                continue;
            if (!FiltraPeriodoBem(m_bem))
                continue;
            if (comPeriodo) {
                bool encontrou = false;
                // A failed search ends the run here, whereas the general listing reports it and
                // goes on.
                if (TemTransacaoSelecionada(m_bem.IdBem, encontrou) != 0)
                    return false;
            }
            // As in the general listing, only with the calculated values read.
            if (p.bensdrep == 1 && p.calcul == 1 && i < m_valores.size() &&
                mabens::DepreciacaoAlemDoValor(m_valores[i], m_bem))
                continue;

            // Consecutive records of one code make one line.
            const std::string codigo = auxbens::Texto(m_bem.CodBem);
            if (anterior.empty()) {
                anterior = codigo;
            } else if (anterior != codigo) {
                // The finished code is printed before ComoeSimples publishes anything of the new
                // record. Records dropped by the filters above never get this far, so they do not
                // split a code's line.
                Memorias().SetRegistro576(&acumulador);
                acumulador = {};
                m_impressao.SetGravaPaginas(true);
                m_impressao.ImprimeFaixa(mabens::kFaixaBem, true, false, false, 0);
                anterior = codigo;
            }
            // Remembers that a line is pending, since the last code of a branch has no following
            // code to trigger its print.
            aceito = true;
            ContaMesesBem();

            // Records with a type of 256 or more go straight to the sums: their amounts add to the
            // line, but they publish no texts and skip the date and species filters. A record
            // refused in this block is not summed either.
            if (m_bem.Tipo < 256) {
                if (mabens::ForaDaDataPedida(p, m_bem.Atributos))
                    continue;
                if (m_nPosicoesEspecies != 0 && !EspecieSelecionada(m_bem.Especie))
                    continue;
                m_registroEspecie = {};
                if (m_bem.Especie != 0) {
                    m_especie.LeEspecie(m_bem.Especie, &m_registroEspecie);
                    m_especie.VerificaErro(mabens::kFonte, 2370);
                }
                if (!ComoeSimples())
                    return false;
                // The transactions are printed at once, so they come out ahead of the asset line,
                // which waits for the code to change.
                if (comPeriodo && ImprimeTransacoesPeriodo(m_bem.IdBem) != 0)
                    return false;
            }
            Acumula(acumulador, i);
        }
        if (aceito) {
            Memorias().SetRegistro576(&acumulador);
            m_impressao.SetGravaPaginas(true);
            m_impressao.ImprimeFaixa(mabens::kFaixaBem, true, false, false, 0);
        }
    }

    TerminaExecucao(mabens::kFaixaFilial);
    return true;
}

// Adds one record to the line of its code, using the same source table as ComoeValores but summing
// instead of assigning. The position selects the calculated values; without them the amounts come
// from m_bem, which must still hold this record.
void CMABens::Acumula(Registro576& acumulador, std::size_t posicao) const
{
    const bool calculado = m_parametros.calcul == 1 && posicao < m_valores.size();
    const RegValoresCalculados* v = calculado ? &m_valores[posicao] : nullptr;
    // A sum of the code's records that leaves the 64-bit range is a fault of the data, named
    // for the request's message.
    auto& valores = acumulador.Valores;
    const auto estouro = [this](const char* oque) {
        AnotaEstouroSoma(std::string(oque) + " do bem " +
                         std::string(auxbens::SemBrancosFinais(qk::FixedString(m_bem.CodBem))));
    };
    // Amounts by value: the records are packed, their fields not aligned.
    const auto soma = [&](std::int64_t total, std::int64_t parcela) {
        std::int64_t resultado = 0;
        if (!moeda::SomaVerificada(total, parcela, resultado))
            estouro("a soma dos registros");
        return resultado;
    };
    for (const mabens::OrigemValor& o : mabens::kOrigens) {
        if (v)
            valores[ValorEm(o.destino)].int64 = soma(valores[ValorEm(o.destino)].int64, auxbens::Moeda(v, o.calculado));
        else if (o.proprio != mabens::kZero)
            valores[ValorEm(o.destino)].int64 = soma(valores[ValorEm(o.destino)].int64, auxbens::Moeda(&m_bem, o.proprio));
    }
    if (v)
        acumulador.Valor568.int64 = soma(acumulador.Valor568.int64, auxbens::Moeda(v, 422));
    // Run on the running totals after each record, since it is not known yet which record is the
    // code's last; the line is therefore complete whenever it is printed.
    CorrigidoEResidual(valores, estouro);
    ResidualDosImpressos(valores);
}

// Reads and publishes what the line shows besides its amounts, with no caching between records. A
// false answer comes from the company or branch text and ends the run; other failed reads leave
// the line to be printed.
bool CMABens::ComoeSimples()
{
    CMemorias& memorias = Memorias();
    if (m_grupos.fornecedor) {
        m_parceiro = {};
        m_parceiro.Registro.Codigo = m_bem.Fornecedor;
        if (m_pFornecedor)
            m_pFornecedor->Le(&m_parceiro, 0);
    }

    // The accounts of the transfer variables, read for every record.
    m_contaPatrimonial = {};
    hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(m_bem.ContaPatrimonial, &m_contaPatrimonial);
    // Saved before the account group below clears and rereads the record; the nature of the asset
    // is derived from it further on.
    const DWORD atributosConta = m_contaPatrimonial.Atributos;
    RegContaPlano conta{};
    hrUltimo = m_servidores.PlanoContabil()->LeConta(m_contaPatrimonial.IdContaContabil, &conta);
    memorias.SetContaDestino(&conta);
    RegContaPatrimonial inclusao{};
    hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(m_bem.ContaPatrimonialInclusao, &inclusao);
    // One record serves four lookups in turn, so it is emptied before each reuse; otherwise an
    // account not found would show the data of the one before.
    conta = {};
    hrUltimo = m_servidores.PlanoContabil()->LeConta(inclusao.IdContaContabil, &conta);
    memorias.SetContaOrigem(&conta);
    conta = {};
    hrUltimo = m_servidores.PlanoGerencial()->LeConta(m_bem.ContaGerencial, &conta);
    RegContaParalela paralela{};
    if ((hrUltimo = m_servidores.PlanoGerencial()->LeContaParalela(m_bem.ContaGerencial, &paralela)) != S_OK)
        ErroBem(320, "Descrição Paralela ->GERENCIAL não cadastrada! ->CodBem: %s Adicao: %u .", 2399);
    memorias.SetDescricaoParalelaGerencial(&paralela);
    memorias.SetGerencialDestino(&conta);
    conta = {};
    hrUltimo = m_servidores.PlanoGerencial()->LeConta(m_bem.ContaGerencialInclusao, &conta);
    memorias.SetGerencialOrigem(&conta);

    if (m_grupos.planta) {
        m_planta = {};
        hrUltimo = m_servidores.Plantas()->LePlanta(m_bem.Planta, &m_planta);
    }
    if (m_grupos.local) {
        m_local = {};
        hrUltimo = m_servidores.Locais()->LeLocal(m_bem.Local, &m_local);
    }
    if (m_grupos.conta) {
        m_contaPatrimonial = {};
        hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(m_bem.ContaPatrimonial, &m_contaPatrimonial);
        m_contaContabil = {};
        hrUltimo = m_servidores.PlanoContabil()->LeConta(m_contaPatrimonial.IdContaContabil, &m_contaContabil);
    }
    if (m_grupos.gerencial) {
        m_contaGerencial = {};
        if ((hrUltimo = m_servidores.PlanoGerencial()->LeConta(m_bem.ContaGerencial, &m_contaGerencial)) != S_OK)
            ErroBem(322, "GERENCIAL não cadastrada! ->CodBem: %s Adicao: %u .", 2433);
        m_paralelaGerencial = {};
        if ((hrUltimo = m_servidores.PlanoGerencial()->LeContaParalela(m_bem.ContaGerencial, &m_paralelaGerencial)) != S_OK)
            ErroBem(321, "Descrição Paralela ->GERENCIAL não cadastrada! ->CodBem: %s Adicao: %u .", 2442);
        // Takes the place of the description published above, this time from the record of the
        // managerial group.
        memorias.SetDescricaoParalelaGerencial(&m_paralelaGerencial);
    }
    if (m_grupos.empresa) {
        RegEmpresa empresa{};
        // This needs the branch number, so it must stay ahead of the lines that replace it with
        // the branch code.
        if (m_servidores.Filial()->LeEmpresa(m_bem.Filial, &empresa, 1) < 0) {
            nErroRelatorio = mabens::kErroEmpresa;
            return false;
        }
        memorias.SetEmpresa(&empresa);
        BSTR nome = nullptr;
        if (m_servidores.Filial()->LeTextoFilial(m_bem.Filial, &nome, 0) < 0) {
            nErroRelatorio = mabens::kErroTextoFilial;
            return false;
        }
        memorias.SetTextoFilial(qk::BstrToLatin1(nome).c_str());
        SysFreeString(nome);
    }
    if (m_grupos.registro494) {
        const unsigned natureza = vocabulario::NaturezaBem(m_bem.Atributos, atributosConta);
        // The value type is fixed at 0 rather than taken from the record, because one line can
        // gather records of several types.
        ComoeRegistro494(vocabulario::TextoTipoValor(0), vocabulario::TextoNatureza2(natureza));
    }
    m_bem.Filial = CodigoFilial(m_bem.Filial);
    m_bem.SegundaFilial = CodigoFilial(m_bem.SegundaFilial);

    // History: read also for code 0; a failed read leaves empty texts.
    RegHistorico historico{};
    if (m_servidores.Historicos()->LeHistorico(m_bem.Historico, &historico) != S_OK)
        historico = {};
    PublicaHistorico(historico);
    memorias.SetTexto(&AreaTrabalho::W1, auxbens::Texto(m_agregado.CodBem).c_str());

    PublicaGrupos(false);
    return true;
}
