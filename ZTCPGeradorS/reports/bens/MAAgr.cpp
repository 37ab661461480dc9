/*
 * Prints the listing of assets that take part in aggregations. Imprime opens the servers, marks
 * the groups the layout uses, has the asset server select and sort, and walks the resulting ids.
 * For each asset it may print the principal's line, then the lines of its aggregated assets, then
 * its own. PreencheBem and ImprimeAgregados read the records into members and hand them to the
 * CMemorias object, from which the bands take their values. These members and print variables are
 * shared by all lines, so each line must be filled right before its band prints.
 */
#include "ZTCPGeradorS/reports/bens/MAAgr.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/base/GruposVariaveis.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/AuxiliaresBens.h"
#include "ZTCPGeradorS/reports/bens/SelecaoBens.h"
#include "ZTCPGeradorS/reports/bens/ServidoresBens.h"
#include "ZTCPGeradorS/reports/VocabularioBens.h"
#include "framework/BemPisCofins.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/QKCFRT.h"
#include "framework/TextoRelatorio.h"
#include "idl/suite/IAcessoFiliais.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>


namespace {

// Goes with a line number into each VerificaErro call, to tell where a species error arose.
constexpr const char* kFonteMAAgr = "MAAgr";

// Band numbers: the principal's line, the asset line (aggregated assets use it too), the total and
// the closing band.
constexpr std::int32_t kFaixaPrincipal = 1;
constexpr std::int32_t kFaixaBem = 2;
constexpr std::int32_t kFaixaTotal = 3;
constexpr std::int32_t kFaixaFinal = 99;
constexpr std::int32_t kFaixasTitulo = 2;

// Bound of the scan over the active-branch array, whose index is the branch number: 0 to 499.
constexpr std::size_t kMaximoFiliais = 500;
// At most this many ids are read: a count beyond any company's (a server's garbage) must not
// make the run allocate without bound.
constexpr DWORD kMaximoIds = 1'000'000;
constexpr std::size_t kComplementoHistorico = 186;
// The agregados report asks the asset server for the assets that take part in an aggregation.
constexpr DWORD kFiltroAgregados = 0x8000;

// The values of Registro576 in order: from the calculated values, or from the asset record
// (SIZE_MAX: zero).
constexpr std::size_t kZero = SIZE_MAX;
// Both tables run parallel to Registro576.Valores and hold offsets into the source record. Value 0
// comes from offset 10 of the calculated values or offset 794 of the asset; value 9 comes from
// offset 90 or, without calculation, stays zero. A change in either record's layout must be
// carried over here.
constexpr std::size_t kCalculados[13] = {10, 18, 50, 58, 66, kZero, 82, 122, 130, 90, 98, 106, 138};
constexpr std::size_t kProprios[13] = {794, 802, 810, 818, 826, kZero, 834, 842, 850, kZero, kZero, kZero, kZero};

}   // namespace

CMAAgr::CMAAgr() = default;

// Servers still held after a run that ended early go with the object (ComPtr).
CMAAgr::~CMAAgr() = default;

// Requires pMemorias to be set, as it is dereferenced unchecked. The run reaches it only after
// m_impressao.Inicia has succeeded.
CMemorias& CMAAgr::Memorias() const
{
    return *m_contexto.pMemorias;
}

// ---- Servers ---------------------------------------------------------------------------------

namespace {

using servidores::Servidor;
namespace sv = servidores;

// Creations (a failed one ends the run, the servers released), the species client's connect
// (Chamada 0: a species server that cannot be created does not stop the run, its reads give
// empty records; a fatal species error goes to the company's log file), the component (a
// failed creation ends the process: Chamada 1), the opens with their results kept, the
// species client's start (2), the branch tables (3), the reading starts.
constexpr sv::Passo kAberturaMAAgr[] = {
    sv::Cria(Servidor::Bens),
    sv::Chamada(0),
    sv::Cria(Servidor::ValoresCalculados),
    sv::Cria(Servidor::Transacoes),
    sv::Cria(Servidor::Plantas),
    sv::Cria(Servidor::Locais),
    sv::Cria(Servidor::PlanoPatrimonial),
    sv::Cria(Servidor::PlanoContabil),
    sv::Cria(Servidor::PlanoGerencial),
    sv::Cria(Servidor::Filial).Segue(),
    sv::Chamada(1),
    sv::Cria(Servidor::Historicos),
    sv::Cria(Servidor::Requerentes),
    sv::Abre(Servidor::Bens).Guarda(),
    sv::Chamada(2),
    sv::Abre(Servidor::ValoresCalculados, sv::kValoresSemSecao).Guarda(),
    sv::Abre(Servidor::Transacoes).Guarda(),
    sv::Abre(Servidor::PlanoContabil).Guarda(),
    sv::Abre(Servidor::PlanoGerencial).Guarda(),
    sv::Abre(Servidor::Plantas).Guarda(),
    sv::Abre(Servidor::Locais).Guarda(),
    sv::Abre(Servidor::PlanoPatrimonial).Guarda(),
    sv::Abre(Servidor::Filial).Guarda(),
    sv::Abre(Servidor::Requerentes).Guarda(),
    sv::Chamada(3),
    sv::Abre(Servidor::Historicos).Guarda(),
    sv::AbreLeitura(Servidor::Historicos).Guarda(),
    sv::AbreLeitura(Servidor::PlanoPatrimonial).Guarda(),
    sv::AbreLeitura(Servidor::Plantas).Guarda(),
    sv::AbreLeitura(Servidor::Locais).Guarda(),
};

}   // namespace

bool CMAAgr::ConectaServidores(const std::string& empresa, WORD usuario, LONG secao)
{
    // The lambdas are matched to Chamada(0) to Chamada(3) by position alone, so moving one here
    // means renumbering the table.
    const bool conectado = m_servidores.Executa(kAberturaMAAgr, sv::Abertura{empresa, usuario, secao},
                                                {[this] {
                                                     m_especie.Conecta(TRUE);
                                                     m_especie.VerificaErro(kFonteMAAgr, 332);
                                                     return S_OK;
                                                 },
                                                 [this] {
                                                     // The component's creation step is marked Segue, so
                                                     // a failure shows up here as a null pointer and gets
                                                     // its message before the process ends.
                                                     if (!m_servidores.Filial()) {
                                                         AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
                                                         qk::platform::EndProcess(1);
                                                     }
                                                     return S_OK;
                                                 },
                                                 [&] {
                                                     m_especie.Inicializa(empresa.c_str(), usuario, secao);
                                                     m_especie.VerificaErro(kFonteMAAgr, 462);
                                                     return S_OK;
                                                 },
                                                 [&] {
                                                     // Runs as a step because it needs the branch
                                                     // component already open.
                                                     CarregaFiliais(empresa, usuario);
                                                     return S_OK;
                                                 }});
    // Servers created before the failing step are given back here, so Imprime can simply return.
    if (!conectado)
        DesconectaServidores();
    return conectado;
}

// Builds the list of permitted branch numbers and the branch table that CodigoFilial looks up. It
// takes the section from m_secao, which must therefore be set before connecting.
bool CMAAgr::CarregaFiliais(const std::string& empresa, WORD usuario)
{
    DEF_FILIAIS_ATIVAS ativas;
    servidoresbens::LeFiliaisAtivas(m_servidores, sv::Abertura{empresa, usuario, m_secao}, usuario, ativas, true);
    m_filiaisPermitidas.clear();
    // The position is the branch number: nonzero entries at 2 and 7 give the list 2, 7, in
    // ascending order.
    for (std::size_t i = 0; i < kMaximoFiliais; ++i)
        if (ativas.FiliaisAtivas[i] != 0)
            m_filiaisPermitidas.push_back(static_cast<WORD>(i));

    servidoresbens::LeTabelaFiliais(m_servidores.Filial(), m_tabelaFiliais);
    return true;
}

// Releases the server set and the species client together; used after a failed connect and at the
// end of the run.
void CMAAgr::DesconectaServidores()
{
    servidoresbens::Libera(m_servidores, m_especie);
}

// ---- Selections ------------------------------------------------------------------------------

void CMAAgr::MarcaGrupos()
{
    // The values group stays set whatever the layout.
    using gruposvariaveis::Grupo;
    // Pairs each layout group with the flag it sets. A new group needs a row here, or its flag
    // keeps its default.
    static constexpr std::pair<Grupo, bool Grupos::*> kCampos[] = {
        {Grupo::ContaContabil, &Grupos::conta}, {Grupo::ContaGerencial, &Grupos::gerencial},
        {Grupo::Registro494, &Grupos::registro494}, {Grupo::Fornecedor, &Grupos::fornecedor},
        {Grupo::Bem, &Grupos::bem}, {Grupo::Especie, &Grupos::especie},
        {Grupo::Local, &Grupos::local}, {Grupo::Planta, &Grupos::planta},
        {Grupo::AtributosConta, &Grupos::atributos}, {Grupo::Empresa, &Grupos::empresa},
    };
    // Back to the defaults first, so that no flag of an earlier run remains.
    m_grupos = {};
    gruposvariaveis::Copia(gruposvariaveis::GruposDoLayout(m_contexto), m_grupos, kCampos);
}


// An empty list yields no match, although it means no restriction; callers test the count first.
// The same holds for BemSelecionado.
bool CMAAgr::EspecieSelecionada(WORD codigo) const
{
    return auxbens::NaLista(m_pPosicoesEspecies, m_nPosicoesEspecies, codigo);
}

bool CMAAgr::BemSelecionado(DWORD id) const
{
    return auxbens::NaLista(m_pPosicoesBens, m_nPosicoesBens, id);
}

bool CMAAgr::FiltraPeriodo(const RegBem& registro) const
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    // When the shared period rule reaches a decision it is final; the write-off test below applies
    // only when it gives no answer.
    if (const std::optional<bool> periodo = auxbens::NoPeriodo(p, registro))
        return *periodo;
    const WORD baixa = registro.DataBaixa;
    // Only calcul 1 looks at the write-off. With DT_CALCULO 300, an asset written off in
    // competence 299 is dropped, while one of 300 or with no date (0) passes.
    return p.calcul != 1 || !(baixa != 0 && DiaParaCompetencia(&baixa) < p.DT_CALCULO);
}

// Branch numbers count from 1 and the table from 0: with three branches, number 2 gives the code
// of entry 1. Zero and numbers beyond the table, such as 7, come back unchanged.
WORD CMAAgr::CodigoFilial(WORD filial) const
{
    if (filial >= 1 && filial <= m_tabelaFiliais.size())
        return m_tabelaFiliais[filial - 1].Codigo;
    return filial;
}

// ---- Filling a record ------------------------------------------------------------------------

// The current and inclusion accounts into the transfer variables, whatever the layout asks;
// `conta` keeps the current account (its attribute word gives the nature).
void CMAAgr::LeContasTransferencia(const RegBem& registro, RegContaPatrimonial& conta)
{
    CMemorias& memorias = Memorias();
    conta = {};
    // The asset points to a patrimonial account, and that one to the accounting account, hence two
    // reads for each side.
    hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(registro.ContaPatrimonial, &conta);
    hrUltimo = m_servidores.PlanoContabil()->LeConta(conta.IdContaContabil, &m_contaContabil);
    memorias.SetContaDestino(&m_contaContabil);
    RegContaPatrimonial inclusao{};
    hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(registro.ContaPatrimonialInclusao, &inclusao);
    // The same member is used again, so it ends up holding the inclusion account. LeGrupos reads
    // the current account into it afterwards, and so must run after this method. The managerial
    // account below works the same way.
    hrUltimo = m_servidores.PlanoContabil()->LeConta(inclusao.IdContaContabil, &m_contaContabil);
    memorias.SetContaOrigem(&m_contaContabil);
    hrUltimo = m_servidores.PlanoGerencial()->LeConta(registro.ContaGerencial, &m_contaGerencial);
    memorias.SetGerencialDestino(&m_contaGerencial);
    hrUltimo = m_servidores.PlanoGerencial()->LeConta(registro.ContaGerencialInclusao, &m_contaGerencial);
    memorias.SetGerencialOrigem(&m_contaGerencial);
}

void CMAAgr::LeFornecedor(CQKCFRT* cliente, const RegBem& registro)
{
    if (!m_grupos.fornecedor)
        return;
    // The partner is read by its code, set in an otherwise zeroed record. Without a client the
    // record keeps the code alone.
    m_parceiro = {};
    m_parceiro.Registro.Codigo = registro.Fornecedor;
    if (cliente)
        cliente->Le(&m_parceiro, 0);
}

// Plant, location, account, managerial, listing and values groups, and the branch codes.
void CMAAgr::LeGrupos(RegBem& registro, const RegContaPatrimonial& conta, const RegValoresCalculados& valores,
                      const char* textoCredito)
{
    // Each group is read only when the layout uses it, which saves server calls for every line.
    if (m_grupos.planta)
        hrUltimo = m_servidores.Plantas()->LePlanta(registro.Planta, &m_planta);
    if (m_grupos.local)
        hrUltimo = m_servidores.Locais()->LeLocal(registro.Local, &m_local);
    if (m_grupos.conta) {
        // Read again because LeContasTransferencia left the inclusion account in m_contaContabil.
        RegContaPatrimonial atual{};
        hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(registro.ContaPatrimonial, &atual);
        hrUltimo = m_servidores.PlanoContabil()->LeConta(atual.IdContaContabil, &m_contaContabil);
    }
    if (m_grupos.gerencial)
        hrUltimo = m_servidores.PlanoGerencial()->LeConta(registro.ContaGerencial, &m_contaGerencial);
    if (m_grupos.registro494) {
        m_registro494 = {};
        // One type code, registro.Tipo, yields both the value type and the asset type.
        auxbens::Copia(m_registro494.TipoValor, vocabulario::TextoTipoValor(vocabulario::TipoValor(registro.Tipo)));
        auxbens::Copia(m_registro494.TipoBem, vocabulario::TextoTipoBem(vocabulario::TipoBem(registro.Tipo)),
              vocabulario::kLarguraTexto);
        auxbens::Copia(m_registro494.Vinculo, vocabulario::TextoVinculoBem(vocabulario::VinculoBem(registro.Vinculo)),
              vocabulario::kLarguraTexto);
        // The nature depends on the asset's attributes and on those of its patrimonial account, so
        // conta must have been filled by LeContasTransferencia.
        auxbens::Copia(m_registro494.Natureza,
              vocabulario::TextoNatureza2(vocabulario::NaturezaBem(registro.Atributos, conta.Atributos)));
        std::string especie = auxbens::Texto(m_registroEspecie.Descricao);
        // The species description is cut to 50 characters before its trailing blanks go and the
        // asset's own description is added.
        if (especie.size() > 50)
            especie.resize(50);
        auxbens::Copia(m_registro494.Descricao, auxbens::SemBrancosFinais(especie) + " " + auxbens::Texto(registro.Descricao));
        // Species code and asset code joined by a hyphen: "12" and "345" give "12-345".
        auxbens::Copia(m_registro494.Codigo, auxbens::SemBrancosFinais(auxbens::Texto(m_registroEspecie.Codigo)) + "-" + auxbens::Texto(registro.CodBem));
        // PreencheBem passes null, which leaves the text empty; the aggregated lines pass the
        // asset's credit indicator.
        auxbens::Copia(m_registro494.PisCofins, textoCredito ? textoCredito : "");
    }
    if (m_grupos.valores) {
        m_registro576 = {};
        const bool calculado = m_parametros.calcul == 1;
        for (std::size_t i = 0; i < std::size(kCalculados); ++i) {
            // Calculated values are used only with calcul 1; otherwise the figures stored in the
            // asset record are taken.
            const std::size_t origem = calculado ? kCalculados[i] : kProprios[i];
            if (origem != kZero)
                m_registro576.Valores[i].int64 = calculado ? auxbens::Moeda(&valores, origem) : auxbens::Moeda(&registro, origem);
        }
        Registro576& r = m_registro576;
        // The last two values are derived and need the loop finished: values of 1000, 200 and 300
        // at 0, 2 and 3 give 1200 at 13 and 900 at 14.
        r.Valores[13].int64 = moeda::Soma(r.Valores[0].int64, r.Valores[2].int64);
        r.Valores[14].int64 = moeda::Subtrai(r.Valores[13].int64, r.Valores[3].int64);
    }
    // Changes the caller's record from branch numbers to codes. It must happen once per record, as
    // a small code could be taken for a number and converted again.
    registro.Filial = CodigoFilial(registro.Filial);
    registro.SegundaFilial = CodigoFilial(registro.SegundaFilial);
}

void CMAAgr::LeHistorico(const RegBem& registro)
{
    CMemorias& memorias = Memorias();
    RegHistorico historico{};
    hrUltimo = m_servidores.Historicos()->LeHistorico(registro.Historico, &historico);
    const std::string linhas = auxbens::Texto(registro.Complemento, kComplementoHistorico);
    char expandido[512]{};
    // Merges the asset's complement into the history text. The first 255 characters of the result
    // go to W14, and the short text goes to W12 unexpanded.
    ExpandeTextoRelatorio(auxbens::Texto(historico.Texto).c_str(), linhas.c_str(), expandido);
    memorias.SetTexto(&AreaTrabalho::W14, auxbens::Texto(expandido, 255).c_str());
    memorias.SetTexto(&AreaTrabalho::W12, auxbens::Texto(historico.TextoCurto).c_str());
}

// Hands the records read before to the print variables, each only if its group is in use. LeGrupos
// and LeFornecedor must have run for the same asset.
void CMAAgr::CopiaGrupos(const RegBem& registro)
{
    CMemorias& memorias = Memorias();
    if (m_grupos.bem)
        memorias.SetBem(&registro);
    if (m_grupos.planta)
        memorias.SetPlanta(&m_planta);
    if (m_grupos.local) {
        memorias.SetLocal(&m_local);
        RegRequerente requerente{};
        // The requester hangs on the location, so m_local has to be current; a failed read leaves
        // a zeroed requester.
        hrUltimo = m_servidores.Requerentes()->LeRequerente(m_local.IdRequerente, &requerente);
        memorias.SetRequerente(&requerente);
    }
    if (m_grupos.conta)
        memorias.SetConta(&m_contaContabil);
    if (m_grupos.gerencial)
        memorias.SetContaGerencial(&m_contaGerencial);
    if (m_grupos.especie)
        memorias.SetEspecie(&m_registroEspecie);
    if (m_grupos.registro494)
        memorias.SetRegistro494(&m_registro494);
    if (m_grupos.fornecedor)
        memorias.SetFornecedor(&m_parceiro);
}

// Prepares all print variables for one principal or listed asset; false means its band must not
// print, though some variables may already have changed. The record is taken by value because
// LeGrupos rewrites its branch fields, and Imprime may fill the same asset twice.
bool CMAAgr::PreencheBem(RegBem registro, const RegValoresCalculados& valores)
{
    CMemorias& memorias = Memorias();
    // Its own business-party client for the one record; its servers go with it.
    CQKCFRT cliente;
    cliente.Abre(m_empresa.c_str(), m_usuario, static_cast<DWORD>(m_secao));

    // A count of zero means that every species is wanted.
    if (m_nPosicoesEspecies != 0 && !EspecieSelecionada(registro.Especie))
        return false;
    m_registroEspecie = {};
    // Species 0 means none: the record stays zeroed and the server is not asked.
    if (registro.Especie != 0) {
        m_especie.LeEspecie(registro.Especie, &m_registroEspecie);
        m_especie.VerificaErro(kFonteMAAgr, 1308);
    }
    if (!FiltraPeriodo(registro))
        return false;
    const WORD calculo = memorias.Trabalho.W9;
    const WORD aquisicao = registro.DataAquisicao;
    // Age as the difference of two competences: a W9 date in 300 and an acquisition in 290 give
    // 10.
    memorias.nMesesBem = static_cast<WORD>(DiaParaCompetencia(&calculo) - DiaParaCompetencia(&aquisicao));
    LeFornecedor(&cliente, registro);
    RegContaPatrimonial conta{};
    // Comes before LeGrupos, which needs conta and overwrites the account members filled here.
    LeContasTransferencia(registro, conta);
    LeGrupos(registro, conta, valores, nullptr);

    if (m_grupos.empresa) {
        RegEmpresa empresa{};
        // Unlike the reads above, a failure here rejects the record. registro.Filial already holds
        // the code that LeGrupos put there.
        if ((hrUltimo = m_servidores.Filial()->LeEmpresa(registro.Filial, &empresa, 1)) < 0) {
            // The number exceeds a signed 16-bit value and is stored wrapped: 35015 becomes
            // -30521, and 36081 below becomes -29455. Imprime skips this record's band and goes
            // on.
            nErroRelatorio = static_cast<std::int16_t>(35015);
            return false;
        }
        memorias.SetEmpresa(&empresa);
        BSTR nome = nullptr;
        if ((hrUltimo = m_servidores.Filial()->LeTextoFilial(registro.Filial, &nome, 0)) < 0) {
            nErroRelatorio = static_cast<std::int16_t>(36081);
            return false;
        }
        memorias.SetTextoFilial(qk::BstrToLatin1(nome).c_str());
        // The text belongs to the caller and is freed once its Latin-1 form has been handed over.
        SysFreeString(nome);
    }
    if (m_grupos.valores)
        memorias.SetRegistro576(&m_registro576);
    LeHistorico(registro);
    CopiaGrupos(registro);
    return true;
}

// Prints one asset line for each aggregated asset of registro that passes the period filter. It
// overwrites m_registroEspecie, the group members and the print variables, so the caller must fill
// its own asset again afterwards.
bool CMAAgr::ImprimeAgregados(RegEspecie& especie, const RegBem& registro)
{
    CMemorias& memorias = Memorias();
    // Tells Imprime whether any line was printed in between; reset here for every asset.
    m_agregadosImpressos = 0;
    DWORD n = 0;
    hrUltimo = m_servidores.Bens()->QuantidadeAgregados(registro.IdBem, &n);
    std::vector<DWORD> ids(std::min(n, kMaximoIds));
    // LeIds receives no asset id, so it has to follow the count made for this asset.
    if (!ids.empty())
        hrUltimo = m_servidores.Bens()->LeIds(static_cast<DWORD>(ids.size()), ids.data());
    // Kept the same length as ids, because valores[j] belongs to ids[j]. Without calculation the
    // entries stay zeroed.
    std::vector<RegValoresCalculados> valores(ids.size());
    if (m_parametros.calcul == 1 && !ids.empty()) {
        const WORD mes = m_parametros.DT_CALCULO;
        // The call takes a writable list, so it gets a copy and the order of ids stays as read.
        std::vector<DWORD> copia = ids;
        hrUltimo = m_servidores.Valores()->LeValoresLista(static_cast<DWORD>(copia.size()), &mes, valores.data(), 4, copia.data(),
                                              copia.front(), copia.back());
    }
    std::unique_ptr<CQKCFRT> cliente;
    // One client serves all the lines, and it is opened only if the layout shows the partner.
    if (m_grupos.fornecedor) {
        cliente = std::make_unique<CQKCFRT>();
        cliente->Abre(m_empresa.c_str(), m_usuario, static_cast<DWORD>(m_secao));
    }

    // The agregados print from the one whose id is the request's first asset on.
    bool desdeInicial = false;
    for (std::size_t j = 0; j < ids.size(); ++j) {
        // With ids 5, 8, 9 and BEM_INI 8, asset 5 is skipped and 8 and 9 go on. If no id matches,
        // nothing prints.
        if (!desdeInicial && ids[j] != m_parametros.BEM_INI)
            continue;
        desdeInicial = true;
        RegBem agregado{};
        hrUltimo = m_servidores.Bens()->LeBem(ids[j], &agregado);
        RegContaPatrimonial conta{};
        LeContasTransferencia(agregado, conta);
        // Stays zeroed for an asset without principal, so W1 gets an empty code instead of the
        // previous line's.
        ChaveBem principal{};
        if (agregado.IdPrincipal != 0)
            hrUltimo = m_servidores.Bens()->LeChave(agregado.IdPrincipal, &principal);
        m_especie.LeEspecie(agregado.Especie, &especie);
        m_especie.VerificaErro(kFonteMAAgr, 672);
        if (!FiltraPeriodo(agregado))
            continue;
        // LeGrupos and CopiaGrupos take the species from the member, not from the parameter.
        m_registroEspecie = especie;
        LeFornecedor(cliente.get(), agregado);
        LeGrupos(agregado, conta, valores[j], CBemPisCofins::TextoIndicadorCredito(&agregado));
        if (m_grupos.valores)
            memorias.SetRegistro576(&m_registro576);
        LeHistorico(agregado);
        memorias.SetTexto(&AreaTrabalho::W1, auxbens::Texto(principal.CodBem).c_str());
        CopiaGrupos(agregado);
        m_impressao.ImprimeFaixa(kFaixaBem, true, false, false, 0);
        // Counts printed lines only; those dropped by the period filter do not reach it.
        ++m_agregadosImpressos;
    }
    if (cliente)
        cliente->LiberaServidores();
    return true;
}

// ---- The run ---------------------------------------------------------------------------------

bool CMAAgr::Imprime()
{
    // Has to be set before the context is handed to the printer in the next line.
    m_contexto.nFaixasTitulo = kFaixasTitulo;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }
    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    // The members are filled before connecting because CarregaFiliais and the partner clients read
    // them later.
    m_empresa = auxbens::Texto(dialogo.sEmpresa);
    m_usuario = dialogo.hUsuario;
    m_secao = dialogo.nSecao;
    if (!ConectaServidores(m_empresa, m_usuario, m_secao))
        return false;
    MarcaGrupos();

    const DCP_REL_PARAMETROS& p = m_parametros;
    hrUltimo = m_servidores.Bens()->IniciaSelecao();
    RegFiltroBens filtro{};
    // Each option adds its own bit to the fixed aggregation bit: valori and lautec together give
    // 0x50008000.
    filtro.BasesValor = kFiltroAgregados | (p.valori ? 0x10000000u : 0) | (p.adicao ? 0x20000000u : 0) |
                        (p.lautec ? 0x40000000u : 0) | (p.decret ? 0x80000000u : 0);
    // Built the same way: coresp and credito with BensAtivos give 0x45.
    filtro.Situacao = (p.coresp ? 0x1u : 0) | (p.debito ? 0x2u : 0) | (p.credito ? 0x4u : 0) |
                      (p.BensAtivos != 0 ? 0x40u : 0);
    filtro.Opcoes = p.vlrsoc ? 1u : 0;
    hrUltimo = m_servidores.Bens()->DefineFiltro(&filtro);
    BlocoOrdemBens ordem{};
    // Fourteen sort keys are copied as they came; the rest of the block stays zero.
    std::memcpy(ordem.Chaves, p.mParam_Sort, 14 * sizeof(WORD));
    hrUltimo = m_servidores.Bens()->DefineOrdem(ordem);
    RegConsultaBens consulta{};
    consulta.TipoConsulta = 35;
    consulta.Selecao = 30;
    consulta.Campo228 = 1;
    consulta.BemInicial = p.BEM_INI;
    consulta.BemFinal = p.BEM_FIM;
    consulta.EspecieInicial = p.ESP_INI;
    consulta.EspecieFinal = p.ESP_FIM;
    consulta.TipoPessoa = m_pesquisa.TIPO_PESSOA;
    consulta.CredPisCofins = m_pesquisa.CRED_PIS_COFINS;
    consulta.Responsavel = m_responsavel;
    DWORD n = 0;
    hrUltimo = m_servidores.Bens()->QuantidadeConsulta(&consulta, &n);

    // With nothing selected only the total and closing bands print.
    if (n != 0) {
        m_pesquisa.ATIVARFILIAIS = 1;
        // The search replaces the count with its own, and the ids read next are as many as that.
        if (p.pesquisa)
            hrUltimo = m_servidores.Bens()->QuantidadePesquisa(&m_pesquisa, &n);
        std::vector<DWORD> ids(std::min(n, kMaximoIds));
        // All ids are fetched before the loop, which asks the same server for aggregated ids of
        // its own.
        if (!ids.empty())
            hrUltimo = m_servidores.Bens()->LeIdsSelecao(static_cast<DWORD>(ids.size()), ids.data());
        std::vector<RegValoresCalculados> valores(ids.size());
        // Also false for an empty list, since front and back below need at least one id.
        const bool calculados = p.calcul == 1 && !ids.empty();
        if (calculados) {
            const WORD mes = p.DT_CALCULO;
            std::vector<DWORD> copia = ids;
            hrUltimo = m_servidores.Valores()->LeValoresLista(static_cast<DWORD>(copia.size()), &mes, valores.data(), 4,
                                                  copia.data(), copia.front(), copia.back());
        }

        DWORD anterior = 0;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // An empty asset list sets no restriction.
            if (m_nPosicoesBens != 0 && !BemSelecionado(ids[i]))
                continue;
            RegBem bem{};
            hrUltimo = m_servidores.Bens()->LeBem(ids[i], &bem);
            if (p.bensdrep == 1 && calculados) {
                const std::int64_t soma = moeda::Soma(valores[i].Var1070.int64, valores[i].Var1072.int64);
                // With Var1070 at 1000 and Var1072 at 200, an asset whose Var1073 is 1199 is
                // skipped and one with 1200 stays. A sum of zero or less skips nothing.
                if (soma > 0 && valores[i].Var1073.int64 < soma)
                    continue;
            }
            // A principal that differs from the previous asset's prints first; an asset
            // without principal leaves the previous one as it was.
            if (bem.IdPrincipal != 0 && bem.IdPrincipal != anterior) {
                // Noted before the fill, so a principal that is filtered out is not tried again
                // for the next asset. Principals 7, 7, 0, 7, 9 are handled twice, once for 7 and
                // once for 9. This comes before the filters below, so the principal can print even
                // if the asset itself is then skipped.
                anterior = bem.IdPrincipal;
                RegBem principal{};
                hrUltimo = m_servidores.Bens()->LeBem(bem.IdPrincipal, &principal);
                RegValoresCalculados valoresPrincipal{};
                const WORD mes = p.DT_CALCULO;
                hrUltimo = m_servidores.Valores()->LeValores(&anterior, &mes, &valoresPrincipal, 4);
                if (PreencheBem(principal, valoresPrincipal))
                    m_impressao.ImprimeFaixa(kFaixaPrincipal, true, false, false, 0);
            }
            const WORD aquisicao = bem.DataAquisicao;
            // Assets acquired after the calculation's competence are left out for every nonzero
            // calcul, not just 1.
            if (p.calcul != 0 && DiaParaCompetencia(&aquisicao) > p.DT_CALCULO)
                continue;
            // reldat 1 wants neither attribute bit, 5 wants 0x4 and 6 wants 0x8; other values do
            // not filter. An asset with only 0x4 passes 5 but not 1 or 6.
            if ((p.reldat == 1 && (bem.Atributos & 0xC) != 0) || (p.reldat == 5 && (bem.Atributos & 0x4) == 0) ||
                (p.reldat == 6 && (bem.Atributos & 0x8) == 0))
                continue;
            // Decides whether the asset's own line prints; the aggregated lines are printed in
            // either case, and before it.
            const bool preenchido = PreencheBem(bem, valores[i]);
            RegEspecie especie{};
            ImprimeAgregados(especie, bem);
            // The agregado lines left their own values: the asset's line shows its own again.
            const bool imprime = preenchido && (m_agregadosImpressos == 0 || PreencheBem(bem, valores[i]));
            if (imprime)
                m_impressao.ImprimeFaixa(kFaixaBem, true, false, false, 0);
        }
    }

    m_impressao.ImprimeFaixa(kFaixaTotal, true, false, false, 0);
    m_impressao.ImprimeFaixa(kFaixaFinal, true, false, false, 0);
    // No band needs the servers any more, so they go before the print job is closed.
    DesconectaServidores();
    m_impressao.Finaliza();
    return true;
}
