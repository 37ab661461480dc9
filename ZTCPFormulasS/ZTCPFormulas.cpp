#include "ZTCPFormulasS/ZTCPFormulas.h"

#include "framework/PastasRegistro.h"
#include "framework/QKProduct.h"
#include "platform/com/Activation.h"
#include "platform/com/ComModule.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <new>

namespace {

constexpr LONGLONG TAMANHO_REGISTRO_FORMULA = sizeof(REG_CPFORMUL);
constexpr bool COM_ATUAL = true;   // the method works on the current record

// Runs a method's work and hands its result to the client. The out words are the method's
// own: without them there is nothing to report to (E_POINTER, nothing done).
template <typename Passo>
HRESULT Executa(std::int16_t* retorno, std::uint32_t* ret_erro, Passo&& passo)
{
    if (!retorno || !ret_erro)
        return E_POINTER;
    try {
        const ResultadoFormulas resultado = passo();
        *retorno = resultado.retorno;
        *ret_erro = resultado.ret_erro;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// The company text: the single-byte bytes that travel in the wide-string parameter, up to
// the first NUL byte.
std::string EmpresaDoParametro(BSTR lpEmpresa)
{
    std::string empresa = qk::BstrBytes(lpEmpresa);
    empresa.resize(std::min(empresa.size(), empresa.find('\0')));
    return empresa;
}

// Releases the lock when the write is over, however it ends.
class Destravador {
public:
    explicit Destravador(CMarcaArquivo& marca) : marca_(marca) {}
    ~Destravador()
    {
        std::int16_t retorno = 0;
        DWORD ret_erro = 0;
        marca_.Destrava(retorno, ret_erro);
    }
    Destravador(const Destravador&) = delete;
    Destravador& operator=(const Destravador&) = delete;

private:
    CMarcaArquivo& marca_;
};

constexpr ResultadoFormulas Codigo(std::int16_t retorno)
{
    return {retorno, 0};
}

}   // namespace

// Each object holds a lock on the server's module while it lives.
CZTCPFormulas::CZTCPFormulas()
{
    qk::com::Module().Lock();
}

CZTCPFormulas::~CZTCPFormulas()
{
    FechaArquivos();
    qk::com::Module().Unlock();
}

ResultadoFormulas CZTCPFormulas::Disponivel(bool comAtual) const
{
    if (!aberto_)
        return Codigo(RF_NAO_ABERTO);
    if (comAtual && posicaoAtual_ == SEM_ATUAL)
        return Codigo(RF_SEM_ATUAL);
    return {};
}

// ---- Initialisation and files ----

HRESULT CZTCPFormulas::Inicializa(int16_t* retorno, BSTR lpEmpresa, uint16_t hUsuario, signed char lOpcaoGravar)
{
    if (!retorno)
        return E_POINTER;
    try {
        // No company in the registry leaves the folder empty: the file names then stand alone.
        pastaEmpresa_ = PastaEmpresa(kProdutoPatrimonial, EmpresaDoParametro(lpEmpresa).c_str());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    usuario_ = hUsuario;
    opcaoGravar_ = lOpcaoGravar;
    inicializado_ = true;
    *retorno = RF_OK;
    return S_OK;
}

HRESULT CZTCPFormulas::Abrir(int16_t* retorno, uint32_t* ret_erro)
{
    return Executa(retorno, ret_erro, [this] {
        if (!inicializado_)
            return Codigo(RF_NAO_INICIALIZADO);
        return AbreArquivos(pastaEmpresa_);
    });
}

HRESULT CZTCPFormulas::Fechar(int16_t* retorno, uint32_t* ret_erro)
{
    return Executa(retorno, ret_erro, [this] { return FechaArquivos(); });
}

ResultadoFormulas CZTCPFormulas::AbreArquivos(const std::string& pasta)
{
    if (auto r = arquivos_.Abrir(pasta); !r.Ok())
        return r;   // the files open before, if any, stay as they were
    if (pasta != pastaAberta_) {
        // Another company's files: offsets of the old ones name nothing here.
        LimpaAtual();
        indice_.clear();
        marcaIndice_.reset();
        pastaAberta_ = pasta;
    }
    aberto_ = true;
    return {};
}

ResultadoFormulas CZTCPFormulas::FechaArquivos()
{
    if (!aberto_)
        return {};
    // The files are released even when a close reports a failure, so they no longer count
    // as open: a later call must not work on released handles.
    aberto_ = false;
    return arquivos_.Fechar();
}

ResultadoFormulas CZTCPFormulas::ReabreParaGravar()
{
    if (opcaoGravar_ == 0)
        return {};
    if (auto r = FechaArquivos(); !r.Ok())
        return r;
    // The files that were open, even if Inicializa named another company meanwhile: the
    // current record's offsets belong to them.
    return AbreArquivos(pastaAberta_);
}

// ---- The current record ----

HRESULT CZTCPFormulas::SetarEstrutura(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* pEstrutura)
{
    if (!pEstrutura)
        return E_POINTER;
    return Executa(retorno, ret_erro, [this, pEstrutura] {
        if (auto r = Disponivel(); !r.Ok())
            return r;
        EstruturaParaRegistro(*pEstrutura, registroAtual_);
        textoAtual_ = TextoDaEstrutura(*pEstrutura);
        return ResultadoFormulas{};
    });
}

HRESULT CZTCPFormulas::RecuperarEstrutura(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* pEstrutura)
{
    if (!pEstrutura)
        return E_POINTER;
    return Executa(retorno, ret_erro, [this, pEstrutura] {
        if (auto r = Disponivel(); !r.Ok())
            return r;
        RegistroParaEstrutura(registroAtual_, textoAtual_, *pEstrutura);
        return ResultadoFormulas{};
    });
}

ResultadoFormulas CZTCPFormulas::TornaAtual(LONGLONG posicao, const REG_CPFORMUL& registro)
{
    std::string texto;
    if (auto r = arquivos_.LerTexto(registro.posdes, texto); !r.Ok())
        return r;
    registroAtual_ = registro;
    posicaoAtual_ = posicao;
    textoAtual_ = texto;
    textoGravado_ = std::move(texto);
    return {};
}

void CZTCPFormulas::LimpaAtual()
{
    registroAtual_ = {};
    posicaoAtual_ = SEM_ATUAL;
    textoAtual_.clear();
    textoGravado_.clear();
}

// ---- Finding and stepping ----

ResultadoFormulas CZTCPFormulas::Percorre(LONGLONG inicio, LONGLONG passo, std::int16_t nenhum,
                                          std::optional<std::uint16_t> codigo)
{
    for (LONGLONG posicao = inicio; posicao >= 0; posicao += passo) {
        REG_CPFORMUL registro{};
        bool lido = false;
        if (auto r = arquivos_.LerRegistro(posicao, registro, lido); !r.Ok())
            return r;
        if (!lido) {
            if (passo > 0)
                break;   // the end of the file
            continue;    // the file was cut meanwhile: go on towards its start
        }
        if (!FormulaExcluida(registro) && (!codigo || registro.codfor == *codigo))
            return TornaAtual(posicao, registro);
    }
    // Past the start of the file there is no record before, which is not a failed seek.
    return Codigo(nenhum);
}

ResultadoFormulas CZTCPFormulas::ProcuraCodigo(std::uint16_t codfor)
{
    return Percorre(0, TAMANHO_REGISTRO_FORMULA, RF_NAO_ENCONTRADO, codfor);
}

HRESULT CZTCPFormulas::LerFormula(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA_Pes1* psigla)
{
    if (!psigla)
        return E_POINTER;
    return Executa(retorno, ret_erro, [this, psigla] {
        if (auto r = Disponivel(); !r.Ok())
            return r;
        return ProcuraCodigo(psigla->codfor);
    });
}

HRESULT CZTCPFormulas::MoverPrimeiro(int16_t* retorno, uint32_t* ret_erro)
{
    return Executa(retorno, ret_erro, [this] {
        if (auto r = Disponivel(); !r.Ok())
            return r;
        return Percorre(0, TAMANHO_REGISTRO_FORMULA, RF_SEM_PRIMEIRO);
    });
}

HRESULT CZTCPFormulas::MoverUltimo(int16_t* retorno, uint32_t* ret_erro)
{
    return Executa(retorno, ret_erro, [this] {
        if (auto r = Disponivel(); !r.Ok())
            return r;
        ULONGLONG tamanho = 0;
        if (auto r = arquivos_.TamanhoRegistros(tamanho); !r.Ok())
            return r;
        // The last whole record: a torn tail is no record.
        const auto ultimo = static_cast<LONGLONG>(tamanho / TAMANHO_REGISTRO_FORMULA) * TAMANHO_REGISTRO_FORMULA - TAMANHO_REGISTRO_FORMULA;
        return Percorre(ultimo, -TAMANHO_REGISTRO_FORMULA, RF_SEM_ULTIMO);
    });
}

HRESULT CZTCPFormulas::MoverProximo(int16_t* retorno, uint32_t* ret_erro)
{
    return Executa(retorno, ret_erro, [this] {
        if (auto r = Disponivel(COM_ATUAL); !r.Ok())
            return r;
        return Percorre(posicaoAtual_ + TAMANHO_REGISTRO_FORMULA, TAMANHO_REGISTRO_FORMULA, RF_SEM_PROXIMO);
    });
}

HRESULT CZTCPFormulas::MoverAnterior(int16_t* retorno, uint32_t* ret_erro)
{
    return Executa(retorno, ret_erro, [this] {
        if (auto r = Disponivel(COM_ATUAL); !r.Ok())
            return r;
        return Percorre(posicaoAtual_ - TAMANHO_REGISTRO_FORMULA, -TAMANHO_REGISTRO_FORMULA, RF_SEM_ANTERIOR);
    });
}

// ---- Writing ----

template <typename Passo>
ResultadoFormulas CZTCPFormulas::SobMarca(Passo&& passo)
{
    ResultadoFormulas resultado;
    if (!marca_.Trava(resultado.retorno, resultado.ret_erro, pastaAberta_, SLOT_FORMULAS, usuario_))
        return resultado;
    const Destravador destravador(marca_);
    // Whatever this write changes, the position index no longer stands for the file (a
    // deletion in place may not even change the file's time on a coarse clock).
    marcaIndice_.reset();
    return passo();
}

HRESULT CZTCPFormulas::GravarNovo(int16_t* retorno, uint32_t* ret_erro)
{
    return Executa(retorno, ret_erro, [this] {
        if (auto r = Disponivel(); !r.Ok())
            return r;
        return SobMarca([this] { return GravaNovo(); });
    });
}

ResultadoFormulas CZTCPFormulas::GravaNovo()
{
    if (auto r = ReabreParaGravar(); !r.Ok())
        return r;
    REG_CPFORMUL novo = registroAtual_;
    // Under the lock no other writer can append the same code between this search and the
    // append.
    if (auto r = ProcuraCodigo(novo.codfor); r.retorno != RF_NAO_ENCONTRADO)
        return r.Ok() ? Codigo(RF_CODIGO_EXISTE) : r;

    novo.flags &= static_cast<std::uint16_t>(~FORMULA_EXCLUIDA);
    LONGLONG posicao = 0;
    if (auto r = arquivos_.IncluirFormula(novo, textoAtual_, posicao); !r.Ok())
        return r;
    registroAtual_ = novo;
    posicaoAtual_ = posicao;
    textoGravado_ = textoAtual_;
    return ReabreParaGravar();
}

HRESULT CZTCPFormulas::Gravar(int16_t* retorno, uint32_t* ret_erro)
{
    return Executa(retorno, ret_erro, [this] {
        if (auto r = Disponivel(COM_ATUAL); !r.Ok())
            return r;
        return SobMarca([this] { return Regrava(); });
    });
}

ResultadoFormulas CZTCPFormulas::Regrava()
{
    if (auto r = ReabreParaGravar(); !r.Ok())
        return r;
    // A record that another writer deleted meanwhile is not brought back: written live, it
    // would still be counted in "CPFormul.del", and the count of live formulas would then
    // leave the last of them out of positions and selections.
    REG_CPFORMUL gravado{};
    bool lido = false;
    if (auto r = arquivos_.LerRegistro(posicaoAtual_, gravado, lido); !r.Ok())
        return r;
    if (!lido || FormulaExcluida(gravado)) {
        LimpaAtual();
        return Codigo(RF_SEM_ATUAL);
    }

    REG_CPFORMUL registro = registroAtual_;
    registro.flags &= static_cast<std::uint16_t>(~FORMULA_EXCLUIDA);
    if (auto r = arquivos_.RegravarFormula(registro, posicaoAtual_, textoGravado_.size(), textoAtual_); !r.Ok())
        return r;
    registroAtual_ = registro;
    textoGravado_ = textoAtual_;
    return ReabreParaGravar();
}

HRESULT CZTCPFormulas::Excluir(int16_t* retorno, uint32_t* ret_erro)
{
    return Executa(retorno, ret_erro, [this] {
        if (auto r = Disponivel(COM_ATUAL); !r.Ok())
            return r;
        return SobMarca([this] { return Exclui(); });
    });
}

ResultadoFormulas CZTCPFormulas::Exclui()
{
    if (auto r = ReabreParaGravar(); !r.Ok())
        return r;
    if (auto r = arquivos_.ExcluirFormula(posicaoAtual_); !r.Ok())
        return r;
    LimpaAtual();
    return ReabreParaGravar();
}

// ---- Counts and positions ----

HRESULT CZTCPFormulas::UltimoCodigo(int16_t* retorno, uint32_t* ret_erro, int16_t* pUltimo)
{
    if (!pUltimo)
        return E_POINTER;
    return Executa(retorno, ret_erro, [this, pUltimo] {
        *pUltimo = 0;
        if (auto r = Disponivel(); !r.Ok())
            return r;
        ULONGLONG tamanho = 0;
        if (auto r = arquivos_.TamanhoRegistros(tamanho); !r.Ok() || tamanho == 0)
            return r;
        std::vector<RegistroFormula> registros;
        if (auto r = arquivos_.LerRegistros(registros); !r.Ok())
            return r;
        // The highest code among the live records; 0 when every record is deleted.
        std::uint16_t ultimo = 0;
        for (const RegistroFormula& lido : registros) {
            if (!FormulaExcluida(lido.registro))
                ultimo = std::max(ultimo, lido.registro.codfor);
        }
        *pUltimo = static_cast<int16_t>(ultimo);
        return ResultadoFormulas{};
    });
}

HRESULT CZTCPFormulas::GetNumeroRegistros(int16_t* retorno, uint32_t* ret_erro, int32_t* Quantidade)
{
    if (!Quantidade)
        return E_POINTER;
    return Executa(retorno, ret_erro, [this, Quantidade] {
        *Quantidade = 0;
        if (auto r = Disponivel(); !r.Ok())
            return r;
        return arquivos_.NumeroRegistros(*Quantidade);
    });
}

ResultadoFormulas CZTCPFormulas::AtualizaIndice()
{
    MarcaIndice marca;
    if (auto r = arquivos_.HoraGravacao(marca.hora); !r.Ok())
        return r;
    if (auto r = arquivos_.TamanhoRegistros(marca.tamanho); !r.Ok())
        return r;
    if (marcaIndice_ == marca)
        return {};

    indice_.clear();
    marcaIndice_.reset();
    std::int32_t quantidade = 0;
    if (auto r = arquivos_.NumeroRegistros(quantidade); !r.Ok())
        return r;
    std::vector<RegistroFormula> registros;
    if (auto r = arquivos_.LerRegistros(registros); !r.Ok())
        return r;
    for (const RegistroFormula& lido : registros) {
        if (indice_.size() >= static_cast<std::size_t>(quantidade))
            break;
        if (!FormulaExcluida(lido.registro))
            indice_.push_back(lido.posicao);
    }
    // The mark read before the build: a write during the build makes the next call rebuild.
    marcaIndice_ = marca;
    return {};
}

HRESULT CZTCPFormulas::LerPosicao(int16_t* retorno, uint32_t* ret_erro, int32_t Posicao)
{
    return Executa(retorno, ret_erro, [this, Posicao] {
        if (auto r = Disponivel(); !r.Ok())
            return r;
        if (auto r = AtualizaIndice(); !r.Ok())
            return r;
        if (Posicao < 1 || static_cast<std::size_t>(Posicao) > indice_.size())
            return Codigo(RF_POSICAO_INVALIDA);
        const LONGLONG posicao = indice_[static_cast<std::size_t>(Posicao) - 1];
        REG_CPFORMUL registro{};
        bool lido = false;
        if (auto r = arquivos_.LerRegistro(posicao, registro, lido); !r.Ok())
            return r;
        if (!lido || FormulaExcluida(registro))
            return Codigo(RF_REGISTRO_INVALIDO);
        return TornaAtual(posicao, registro);
    });
}

// ---- Selection ----

ResultadoFormulas CZTCPFormulas::CarregaSelecao(std::int32_t quantidade, std::vector<LEE_ZTEFFORMULA>& formulas)
{
    std::vector<RegistroFormula> registros;
    if (auto r = arquivos_.LerRegistros(registros); !r.Ok())
        return r;
    for (const RegistroFormula& lido : registros) {
        if (formulas.size() >= static_cast<std::size_t>(quantidade))
            break;
        if (FormulaExcluida(lido.registro))
            continue;
        std::string texto;
        if (auto r = arquivos_.LerTexto(lido.registro.posdes, texto); !r.Ok())
            return r;
        LEE_ZTEFFORMULA formula{};   // formul and formu1 zero beyond the text
        RegistroParaEstrutura(lido.registro, texto, formula);
        formulas.push_back(formula);
    }
    return {};
}

HRESULT CZTCPFormulas::SelecionaRegistros(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA_Pes1* pInicial,
                                          LEE_ZTEFFORMULA_Pes1* pFinal)
{
    return Executa(retorno, ret_erro, [this, pInicial, pFinal] {
        selecao_.clear();
        proximoSelecionado_ = 0;
        if (auto r = Disponivel(); !r.Ok())
            return r;
        std::int32_t quantidade = 0;
        if (auto r = arquivos_.NumeroRegistros(quantidade); !r.Ok() || quantidade == 0)
            return r;
        std::vector<LEE_ZTEFFORMULA> formulas;
        if (auto r = CarregaSelecao(quantidade, formulas); !r.Ok())
            return r;

        std::stable_sort(formulas.begin(), formulas.end(),
                         [](const LEE_ZTEFFORMULA& a, const LEE_ZTEFFORMULA& b) { return a.codfor < b.codfor; });
        // A bound of 0 leaves that side open; a missing bound is one of 0.
        const std::uint16_t inicial = pInicial ? pInicial->codfor : 0;
        const std::uint16_t final = pFinal ? pFinal->codfor : 0;
        for (const LEE_ZTEFFORMULA& formula : formulas) {
            if ((inicial == 0 || formula.codfor >= inicial) && (final == 0 || formula.codfor <= final))
                selecao_.push_back(formula);
        }
        return ResultadoFormulas{};
    });
}

HRESULT CZTCPFormulas::LeFormulaSelecionada(int16_t* retorno, uint32_t* ret_erro, LEE_ZTEFFORMULA* pEstrutura)
{
    if (!pEstrutura)
        return E_POINTER;
    return Executa(retorno, ret_erro, [this, pEstrutura] {
        if (proximoSelecionado_ < selecao_.size()) {
            *pEstrutura = selecao_[proximoSelecionado_++];
            return ResultadoFormulas{};
        }
        std::vector<LEE_ZTEFFORMULA>().swap(selecao_);
        proximoSelecionado_ = 0;
        return Codigo(RF_NAO_ENCONTRADO);
    });
}

// ---- Registration ----

void RegistraZTCPFormulasEmProcesso()
{
    qk::com::RegisterBuiltInClass(CLSID_ZTCPFormulas, &qk::com::CreateInstanceOf<CZTCPFormulas>);
}
