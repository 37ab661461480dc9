/*
 * Turns each record of a collected inventory file into one printed report line.
 * ServidoresInventario runs a table of steps that creates and opens the servers, and a second
 * table that lets them go; CLinhaInventario borrows those servers. For a record, the line joins
 * the collected status with the registered asset, its accounts, species, place and amounts, copies
 * the results into the shared Memorias() variables and then prints the line band, which comes last
 * for that reason. Prepara has to run after the servers are open and before the first Imprime,
 * because it chooses the variable groups and creates the supplier client; Encerra undoes it. Most
 * server results are just kept in hrUltimo.
 */
#include "ZTCPGeradorS/reports/plantas/LinhaInventario.h"

#include "framework/BemPisCofins.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/base/GruposVariaveis.h"
#include "framework/DiaMesAno.h"
#include "framework/TextoRelatorio.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cstring>

namespace inventario {

namespace {

// Lines of the fatal-error reports after the species client's calls.
constexpr int kLinhaConecta = 180;
constexpr int kLinhaInicializa = 205;
constexpr int kLinhaLeEspecie = 320;

// The collector's text shown in variable 1951.
constexpr std::size_t kTextoColetado = 9;
// The complement's characters that make the history's line list.
constexpr std::size_t kComplementoHistorico = 186;

// Indexed by the high byte of RegBem's Tipo, while kTiposBem is indexed by the low byte; the order
// of the entries is therefore part of the record's format.
constexpr const char* kTiposValor[] = {"VO", "AD", "LT", "DE", "CE", "VS"};
constexpr const char* kTiposBem[] = {"Imobilizado", "Não Imobilizado", "Capital"};
// Encumbrance code 6 has no text.
constexpr const char* kVinculos[] = {"Sem vínculo", "Hipotecado", "Comodato", "Alienado",
                                     "Disponível", "Leasing",    "",         "Incentivado"};

// The values record: where each amount comes from, by `calcul` (offsets of
// RegValoresCalculados and of RegBem; SIZE_MAX: zero).
struct OrigemValor {
    // Byte offset in the 576-byte values record that Valores fills.
    std::size_t destino;
    // Byte offset in RegValoresCalculados, read when `calcul` is 1.
    std::size_t calculado;
    // Byte offset in RegBem, read for other values of `calcul`; kZero where the asset record has
    // no such amount.
    std::size_t proprio;
};
constexpr std::size_t kZero = SIZE_MAX;
// The third row, for example, fills offset 16 from calculated offset 50 or from asset offset 810.
// Destination 40 has no row and stays zero; 104 and 112 have none either because Valores derives
// them from the amounts at 0, 16 and 24.
constexpr OrigemValor kOrigens[] = {
    {0, 10, 794},  {8, 18, 802},    {16, 50, 810},   {24, 58, 818},   {32, 66, 826},    {48, 82, 834},
    {56, 122, 842}, {64, 130, 850}, {72, 90, kZero}, {80, 98, kZero}, {88, 106, kZero}, {96, 138, kZero},
};

// Copies the eight bytes out instead of casting the pointer: offsets such as 10 or 794 are not
// multiples of 8, so a direct 64-bit access could be misaligned. The amount stays a scaled
// integer, which keeps sums and sign changes exact.
std::int64_t Moeda(const void* registro, std::size_t deslocamento)
{
    std::int64_t valor;
    std::memcpy(&valor, static_cast<const std::uint8_t*>(registro) + deslocamento, sizeof valor);
    return valor;
}

void GravaMoeda(RegValores576& valores, std::size_t deslocamento, std::int64_t valor)
{
    std::memcpy(valores.data() + deslocamento, &valor, sizeof valor);
}

// A text into a fixed field: at most its size - 1 characters, always terminated.
template <std::size_t N>
void Copia(char (&campo)[N], const std::string& texto)
{
    // A longer text is cut without notice. Bytes after the terminator keep what they held, so
    // callers start from a cleared record.
    const std::size_t n = std::min(texto.size(), N - 1);
    std::memcpy(campo, texto.data(), n);
    campo[n] = '\0';
}

std::string SemBrancosFinais(std::string texto)
{
    // For an empty or all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    texto.erase(texto.find_last_not_of(' ') + 1);
    return texto;
}


}   // namespace

// The code is the index: 3 gives " Depto errado ", and 5 or more gives an empty text. The blanks
// around the words are part of the text.
const char* TextoSituacao(unsigned codigo)
{
    constexpr const char* kTextos[] = {" OK ", " Plaqueta não localizada ", " Bem não coletado ", " Depto errado ",
                                       " Plaqueta trocadas "};
    return codigo < std::size(kTextos) ? kTextos[codigo] : "";
}

// Reads a fixed-width field that may fill its width without a terminator: the length ends at the
// first zero byte or at the smaller of `largura` and `limite`, so nothing past the field is read.
std::string Texto(const void* campo, std::size_t largura, std::size_t limite)
{
    const auto* texto = static_cast<const char*>(campo);
    return std::string(texto, strnlen(texto, std::min(largura, limite)));
}

// Translates the variable groups that the layout uses into one flag each. Imprime tests these
// flags to skip server reads and variable updates that no field of the layout would show.
GruposRequisitados MarcaGrupos(const DEF_CONTEXTO_RELATORIO& contexto)
{
    using gruposvariaveis::Grupo;
    // Pairs a layout group with the flag it sets; a new optional group in Imprime needs a row here
    // as well as its member in GruposRequisitados.
    static constexpr std::pair<Grupo, bool GruposRequisitados::*> kCampos[] = {
        {Grupo::ContaGerencial, &GruposRequisitados::gerencial}, {Grupo::Registro494, &GruposRequisitados::textos},
        {Grupo::Fornecedor, &GruposRequisitados::fornecedor}, {Grupo::Bem, &GruposRequisitados::bem},
        {Grupo::Especie, &GruposRequisitados::especie}, {Grupo::Planta, &GruposRequisitados::planta},
        {Grupo::Local, &GruposRequisitados::local},
    };
    GruposRequisitados g;
    gruposvariaveis::Copia(gruposvariaveis::GruposDoLayout(contexto), g, kCampos);
    return g;
}


// ---- Servers -------------------------------------------------------------------------------

namespace {

using servidores::Servidor;
namespace sv = servidores;

// The inventory file and asset servers, the species client's connect (Chamada 0: not
// connected ends the run), the other creations, the company/branch component's check (1: a
// failed creation ends the process), the report's own step (2: false ends the run), the opens
// with their results kept, the species client's start (3), the inventory file's open (4), the
// branch records (5) and the reading starts. The creations keep no result.
constexpr sv::Passo kAberturaInventario[] = {
    sv::Cria(Servidor::ArquivoInventario),
    sv::Cria(Servidor::Bens),
    sv::Chamada(0).Para(),
    sv::Cria(Servidor::ValoresCalculados),
    sv::Cria(Servidor::Plantas),
    sv::Cria(Servidor::Locais),
    sv::Cria(Servidor::PlanoPatrimonial),
    sv::Cria(Servidor::PlanoContabil),
    sv::Cria(Servidor::PlanoGerencial),
    sv::Cria(Servidor::Filial).Segue(),
    sv::Chamada(1),
    sv::Cria(Servidor::Historicos),
    sv::Cria(Servidor::Requerentes),
    sv::Chamada(2).Para(),
    sv::Abre(Servidor::Bens).Guarda(),
    sv::Chamada(3),
    sv::Abre(Servidor::ValoresCalculados, sv::kValoresSemSecao).Guarda(),
    sv::Abre(Servidor::PlanoContabil).Guarda(),
    sv::Abre(Servidor::PlanoGerencial).Guarda(),
    sv::Abre(Servidor::Plantas).Guarda(),
    sv::Abre(Servidor::Locais).Guarda(),
    sv::Abre(Servidor::PlanoPatrimonial).Guarda(),
    sv::Abre(Servidor::Filial).Guarda(),
    sv::Abre(Servidor::Historicos).Guarda(),
    sv::Abre(Servidor::ArquivoInventario).Guarda(),
    sv::Abre(Servidor::Requerentes).Guarda(),
    sv::Chamada(4),
    sv::AbreLeitura(Servidor::Historicos).Guarda(),
    sv::Chamada(5),
    sv::AbreLeitura(Servidor::PlanoPatrimonial).Guarda(),
    sv::AbreLeitura(Servidor::Plantas).Guarda(),
    sv::AbreLeitura(Servidor::Locais).Guarda(),
};
// The reports' seven steps; the species client lets go where Chamada 0 stands.
constexpr sv::Passo kLiberacaoInventario[] = {
    sv::LimpaFiltro(Servidor::Bens).Guarda(),
    sv::Libera(Servidor::ArquivoInventario),
    sv::Fecha(Servidor::Historicos).Guarda(),
    sv::Libera(Servidor::Historicos),
    sv::Libera(Servidor::PlanoGerencial),
    sv::Libera(Servidor::Filial),
    sv::Libera(Servidor::Requerentes),
    sv::Fecha(Servidor::Bens).Guarda(),
    sv::Libera(Servidor::Bens),
    sv::Chamada(0),
    sv::Libera(Servidor::ValoresCalculados),
    sv::FechaLeitura(Servidor::Locais).Guarda(),
    sv::Libera(Servidor::Locais),
    sv::FechaLeitura(Servidor::Plantas).Guarda(),
    sv::Libera(Servidor::Plantas),
    sv::Libera(Servidor::PlanoContabil),
    sv::FechaLeitura(Servidor::PlanoPatrimonial).Guarda(),
    sv::Libera(Servidor::PlanoPatrimonial),
};

}   // namespace

// The functions in the braces are numbered by position: the first answers Chamada(0), the last
// Chamada(5). Inserting or moving one means renumbering kAberturaInventario. Just two of them can
// return E_FAIL, the species connection and the caller's own step, and those are the steps marked
// Para in the table.
bool ServidoresInventario::Abre(const DEF_PARAMETROS_DIALOGO& parametros, const DCP_REL_PARAMETROS& filtro,
                                const char* fonte, const std::function<bool()>& depoisDasCriacoes)
{
    const sv::Abertura abertura = sv::AberturaDe(parametros);
    return Executa(kAberturaInventario, abertura,
                   {[&] {
                        especie.Conecta(TRUE);
                        especie.VerificaErro(fonte, kLinhaConecta);
                        // VerificaErro reports an error of the client; the connection state is
                        // tested separately, so a client left unconnected still stops the steps.
                        return especie.Conectado() ? S_OK : E_FAIL;
                    },
                    [this] {
                        // As in every report that creates the company/branch component itself.
                        if (!Filial())
                            qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
                        return S_OK;
                    },
                    [&] { return !depoisDasCriacoes || depoisDasCriacoes() ? S_OK : E_FAIL; },
                    [&] {
                        especie.Inicializa(abertura.empresa.c_str(), abertura.usuario, abertura.secao);
                        especie.VerificaErro(fonte, kLinhaInicializa);
                        return S_OK;
                    },
                    [&] {
                        // The file's name is at most 15 bytes of the request; it goes on terminated.
                        WORD reservado = 0;
                        // Receives an output of the open call, as `reservado` does; neither is
                        // read afterwards.
                        DWORD registros = 0;
                        const std::string arquivo =
                            Texto(filtro.ArqInventario, sizeof filtro.ArqInventario, sizeof filtro.ArqInventario - 1);
                        hrUltimo = ArquivoInventario()->AbreArquivo(&reservado, &registros,
                                                                     qk::Bstr(std::string_view(arquivo)));
                        // The result of the open stays in hrUltimo, and the steps go on whatever
                        // it was.
                        return S_OK;
                    },
                    [this] {
                        CarregaFiliais();
                        return S_OK;
                    }});
}

// Asks for the count first and then reads that many records in one call. It needs the branch
// server open, which is why its step follows the opens. The order of the list matters:
// TrocaFiliais uses positions in it.
void ServidoresInventario::CarregaFiliais()
{
    // Emptied before the count is asked, so a count left at zero gives an empty list and
    // TrocaFiliais then changes nothing.
    filiais.clear();
    WORD quantidade = 0;
    hrUltimo = Filial()->QuantidadeFiliais(&quantidade);
    filiais.resize(quantidade);
    if (quantidade != 0)
        hrUltimo = Filial()->LeFiliais(quantidade, filiais.data());
}

void ServidoresInventario::Libera()
{
    // The single function is this table's own Chamada(0), which stands between the release of the
    // asset server and that of the calculated values server. Its numbering is independent of the
    // one used in Abre.
    Executa(kLiberacaoInventario, {}, {[this] {
                especie.Desconecta();
                return S_OK;
            }});
    filiais.clear();
}

// ---- The asset line --------------------------------------------------------------------------

CLinhaInventario::CLinhaInventario(ServidoresInventario& servidores, const DEF_CONTEXTO_RELATORIO& contexto,
                                   const DCP_REL_PARAMETROS& parametros, bool porPlantaLocal, const char* fonte)
    : s_(servidores), contexto_(contexto), parametros_(parametros), porPlantaLocal_(porPlantaLocal), fonte_(fonte)
{
}

CLinhaInventario::~CLinhaInventario() = default;

// Creates the supplier client in every case but opens it just when the layout shows supplier
// variables, sparing the connection otherwise.
void CLinhaInventario::Prepara()
{
    grupos_ = MarcaGrupos(contexto_);
    fornecedores_ = std::make_unique<CQKCFRT>();
    fornecedor_ = {};
    if (grupos_.fornecedor) {
        const DEF_PARAMETROS_DIALOGO& p = contexto_.rParametros;
        // Bounded by the field's width, since the company field may come without a terminator.
        const std::string empresa = Texto(p.sEmpresa, sizeof p.sEmpresa);
        hrUltimo = fornecedores_->Abre(empresa.c_str(), p.hUsuario, static_cast<DWORD>(p.nSecao));
    }
}

// A plant/location report lets the supplier's servers go only if the layout asked for them,
// whereas the other reports do so even when Prepara did not open them. The client pointer is null
// afterwards, so a second call does nothing and Imprime would skip the supplier.
void CLinhaInventario::Encerra()
{
    if (fornecedores_ && (!porPlantaLocal_ || grupos_.fornecedor))
        fornecedores_->LiberaServidores();
    fornecedores_.reset();
}

void CLinhaInventario::NovoGrupo()
{
    // Zero means no account is held, so the next line reads its current account and accounting
    // account again, even if it has the same account as the line before.
    contaEmCache_ = 0;
    naturezaEmCache_ = 0;
}

HRESULT CLinhaInventario::LeValores(DWORD idBem, RegValoresCalculados& valores) const
{
    // The server takes the identifier and the month by address, hence the local copies.
    const DWORD id = idBem;
    const WORD mes = parametros_.DT_CALCULO;
    return s_.Valores()->LeValores(&id, &mes, &valores, 4);
}

// Leaves the asset's age in months in nMesesBem. W9 must already hold the calculation date. Month
// numbers 1205 and 1200 give 5; the other way round they give 65531, the 16-bit form of -5.
void CLinhaInventario::MesesDoBem(const RegBem& registro) const
{
    const WORD dataCalculo = Memorias().Trabalho.W9;
    const WORD aquisicao = registro.DataAquisicao;
    // 16-bit arithmetic: an acquisition after the calculation date gives the two's
    // complement of the negative count.
    Memorias().nMesesBem = static_cast<WORD>(DiaParaCompetencia(&dataCalculo) - DiaParaCompetencia(&aquisicao));
}

// Fills the record through kOrigens, from the calculated values when `calcul` is 1 and from the
// asset record otherwise. With 100, 20 and 30 at offsets 0, 16 and 24, offset 104 gets 120 and 112
// gets 90; with `negativo` they become -120 and -90.
RegValores576 CLinhaInventario::Valores(const RegBem& registro, const RegValoresCalculados& calculados,
                                        bool negativo) const
{
    // Cleared first: offsets that neither the table nor the two totals write are handed on as
    // zeros.
    RegValores576 valores{};
    const bool calculado = parametros_.calcul == 1;
    for (const OrigemValor& o : kOrigens) {
        std::int64_t valor = 0;
        if (calculado)
            valor = Moeda(&calculados, o.calculado);
        else if (o.proprio != kZero)
            valor = Moeda(&registro, o.proprio);
        GravaMoeda(valores, o.destino, negativo ? -valor : valor);
    }
    // Read back from the record and not from the sources, so the sign is already applied and the
    // totals need no negation of their own.
    const std::int64_t a0 = Moeda(valores.data(), 0);
    const std::int64_t a16 = Moeda(valores.data(), 16);
    const std::int64_t a24 = Moeda(valores.data(), 24);
    GravaMoeda(valores, 104, a0 + a16);
    GravaMoeda(valores, 112, a0 + a16 - a24);
    return valores;
}

// The two branch fields arrive as positions counted from 1 and leave as branch codes: 3 becomes
// the Codigo of filiais[2]. Zero, or a position beyond the list, is left as it is. Run it once per
// record read, since a second pass would take a code for a position.
void CLinhaInventario::TrocaFiliais(RegBem& registro) const
{
    const auto troca = [&](WORD& campo) {
        if (campo >= 1 && campo <= s_.filiais.size())
            campo = s_.filiais[campo - 1].Codigo;
    };
    troca(registro.Filial);
    troca(registro.SegundaFilial);
}

// Fills the texts that depend on codes alone; Imprime adds the description, code and PIS/COFINS
// texts. A Tipo of 0x0201 splits into low byte 1, "Não Imobilizado", and high byte 2, "LT". Codes
// past the end of a table give an empty text.
void CLinhaInventario::TextosComuns(RegTextos494& textos, const RegBem& registro, unsigned natureza)
{
    const unsigned tipoBem = registro.Tipo & 0xFF;
    const unsigned tipoValor = registro.Tipo >> 8;
    const unsigned vinculo = registro.Vinculo & 0xFF;
    Copia(textos.TipoValor, tipoValor < std::size(kTiposValor) ? kTiposValor[tipoValor] : "");
    // "Não Imobilizado" fills its 15 characters; the field runs on to the encumbrance's.
    Copia(textos.TipoBem, tipoBem < std::size(kTiposBem) ? kTiposBem[tipoBem] : "");
    Copia(textos.Vinculo, vinculo < std::size(kVinculos) ? kVinculos[vinculo] : "");
    // Nature 2 is the debit mark; every other value, zero included, prints as "C ".
    Copia(textos.Natureza, natureza == 2 ? "D " : "C ");
}

// Expands the history's template with the lines of the asset's complement into W14 and puts the
// short text into W12. The returned result is the read's, or S_OK when no read was asked for.
HRESULT CLinhaInventario::Historico(const RegBem& registro, bool ler)
{
    CMemorias& memorias = Memorias();
    // Both texts are emptied before `ler` is tested, so a line without a history does not repeat
    // the previous line's.
    memorias.SetTexto(&AreaTrabalho::W14, "");
    memorias.SetTexto(&AreaTrabalho::W12, "");
    if (!ler)
        return S_OK;
    RegHistorico historico{};
    const HRESULT hr = s_.Historicos()->LeHistorico(registro.Historico, &historico);
    hrUltimo = hr;
    const std::string modelo = Texto(historico.Texto, sizeof historico.Texto);
    const std::string linhas = Texto(registro.Complemento, sizeof registro.Complemento, kComplementoHistorico);
    // As large as W14 itself, so the expanded text fits its destination, and zeroed so that it is
    // terminated even if nothing is written.
    char expandido[sizeof memorias.Trabalho.W14]{};
    ExpandeTextoRelatorio(modelo.c_str(), linhas.c_str(), expandido);
    memorias.SetTexto(&AreaTrabalho::W14, expandido);
    memorias.SetTexto(&AreaTrabalho::W12, Texto(historico.TextoCurto, sizeof historico.TextoCurto).c_str());
    return hr;
}

// Returns false for a written-off asset and true once the band is printed. The caller owns
// `cabecalhoImpresso` and resets it to get another header. Because the write-off test comes first,
// a group made up of written-off assets prints no header.
bool CLinhaInventario::Imprime(CImpressao& impressao, DWORD idRegistro, bool& cabecalhoImpresso,
                               const std::function<void()>& cabecalho)
{
    CMemorias& memorias = Memorias();

    // The status record.
    RegInventario coletado{};
    hrUltimo = s_.ArquivoInventario()->LeRegistro(idRegistro, &coletado);
    RegSituacao40 situacao{};
    Copia(situacao.Situacao, TextoSituacao(coletado.Situacao));
    Copia(situacao.Texto, Texto(coletado.Texto, sizeof coletado.Texto, kTextoColetado));
    memorias.SetRegistro40(&situacao);

    // The registered asset; one written off (a date at +106) prints no line.
    bem = {};
    hrUltimo = s_.Bens()->LeBem(coletado.IdBem, &bem);
    if (bem.DataBaixa != 0)
        return false;

    // The related asset.
    std::string texto1004;
    if (bem.IdPrincipal != 0) {
        // A plant/location report needs the related asset's whole record and its values; for the
        // other reports the key is enough to obtain its code.
        if (porPlantaLocal_) {
            relacionado = {};
            valoresRelacionado = {};
            hrUltimo = s_.Bens()->LeBem(bem.IdPrincipal, &relacionado);
            hrUltimo = LeValores(bem.IdPrincipal, valoresRelacionado);
            texto1004 = Texto(relacionado.CodBem, sizeof relacionado.CodBem);
        } else {
            ChaveBem chave{};
            hrUltimo = s_.Bens()->LeChave(bem.IdPrincipal, &chave);
            texto1004 = Texto(chave.CodBem, sizeof chave.CodBem);
        }
    }

    MesesDoBem(bem);

    // The values of the calculation month; a failed read leaves them zero, never the
    // previous line's.
    RegValoresCalculados calculados{};
    if (parametros_.calcul == 1)
        hrUltimo = LeValores(bem.IdBem, calculados);

    // The current account and the natures.
    RegContaPatrimonial contaPatrimonial{};
    hrUltimo = s_.PlanoPatrimonial()->LeConta(bem.ContaPatrimonial, &contaPatrimonial);
    const unsigned naturezaConta = Natureza(contaPatrimonial.Atributos);
    if (!porPlantaLocal_)
        memorias.SetAtributosConta(&contaPatrimonial);
    // The asset's own nature wins, and zero means it has none and takes the account's. If the
    // asset has 2 and the account 1, the line shows "D " and its amounts change sign below; with
    // zero on the asset the two agree and the sign stays.
    const unsigned naturezaBem = Natureza(bem.Atributos) != 0 ? Natureza(bem.Atributos) : naturezaConta;

    RegEspecie especie{};
    s_.especie.LeEspecie(bem.Especie, &especie);
    s_.especie.VerificaErro(fonte_, kLinhaLeEspecie);

    // Called before this line's transfer accounts, plant, location and asset variables are set, so
    // the header cannot count on them; the status record and the month count are already this
    // line's.
    if (!cabecalhoImpresso) {
        cabecalho();
        cabecalhoImpresso = true;
    }

    // The supplier is looked up by the code placed in the record itself, so Codigo must be set
    // before Le.
    if (grupos_.fornecedor && fornecedores_) {
        fornecedor_.Registro.Codigo = bem.Fornecedor;
        hrUltimo = fornecedores_->Le(&fornecedor_, 0);
    }

    // The accounts of the transfer variables: the current one and the inclusion's.
    RegTextos494 textos{};
    contaPatrimonial = {};
    hrUltimo = s_.PlanoPatrimonial()->LeConta(bem.ContaPatrimonial, &contaPatrimonial);
    if (!porPlantaLocal_)
        memorias.SetAtributosConta(&contaPatrimonial);
    // Accounting accounts are reached in two steps: the asset names a patrimonial account, and
    // that account's IdContaContabil names the accounting one. The destination comes from the
    // current account, the origin from the inclusion's.
    RegContaPlano destino{};
    hrUltimo = s_.PlanoContabil()->LeConta(contaPatrimonial.IdContaContabil, &destino);
    memorias.SetContaDestino(&destino);
    RegContaPatrimonial inclusao{};
    hrUltimo = s_.PlanoPatrimonial()->LeConta(bem.ContaPatrimonialInclusao, &inclusao);
    RegContaPlano origem{};
    hrUltimo = s_.PlanoContabil()->LeConta(inclusao.IdContaContabil, &origem);
    memorias.SetContaOrigem(&origem);
    // Management accounts are named by the asset directly, with no patrimonial account in between.
    RegContaPlano gerencialDestino{};
    hrUltimo = s_.PlanoGerencial()->LeConta(bem.ContaGerencial, &gerencialDestino);
    memorias.SetGerencialDestino(&gerencialDestino);
    RegContaPlano gerencialOrigem{};
    hrUltimo = s_.PlanoGerencial()->LeConta(bem.ContaGerencialInclusao, &gerencialOrigem);
    memorias.SetGerencialOrigem(&gerencialOrigem);

    if (grupos_.planta)
        hrUltimo = s_.Plantas()->LePlanta(bem.Planta, &planta);
    if (grupos_.local)
        hrUltimo = s_.Locais()->LeLocal(bem.Local, &local);

    // The accounting account and the attributes of a line are its current account's.
    if (contaEmCache_ == 0 || contaEmCache_ != bem.ContaPatrimonial) {
        // Consecutive assets of one account share contaAtual_ and `conta`, saving two reads per
        // line. An asset with account 0 stores 0 as the key, which counts as nothing held, so the
        // following line reads again.
        contaAtual_ = {};
        hrUltimo = s_.PlanoPatrimonial()->LeConta(bem.ContaPatrimonial, &contaAtual_);
        if (!porPlantaLocal_)
            memorias.SetAtributosConta(&contaAtual_);
        contaEmCache_ = bem.ContaPatrimonial;
        naturezaEmCache_ = Natureza(contaAtual_.Atributos);
        hrUltimo = s_.PlanoContabil()->LeConta(contaAtual_.IdContaContabil, &conta);
    }

    if (grupos_.gerencial)
        hrUltimo = s_.PlanoGerencial()->LeConta(bem.ContaGerencial, &gerencial);

    if (grupos_.textos) {
        TextosComuns(textos, bem, naturezaBem);
        const std::string descricaoEspecie =
            SemBrancosFinais(Texto(especie.Descricao, sizeof especie.Descricao));
        // The species part loses its trailing blanks before joining: a species code "12  " and an
        // asset code "0045" give "12-0045" in the field below. Copia cuts whatever exceeds the
        // field.
        Copia(textos.Descricao, descricaoEspecie + " " + Texto(bem.Descricao, sizeof bem.Descricao));
        // The code keeps one byte for its end: the next field follows it directly.
        Copia(textos.Codigo, SemBrancosFinais(Texto(especie.Codigo, sizeof especie.Codigo)) + "-" +
                                 Texto(bem.CodBem, sizeof bem.CodBem));
        Copia(textos.PisCofins, CBemPisCofins::TextoIndicadorCredito(&bem));
    }
    if (porPlantaLocal_) {
        // Set here whether or not the layout uses the group; without it the record is still
        // cleared. The other reports set theirs further down, and just on request.
        memorias.SetRegistro494(&textos);
        memorias.SetAtributosConta(&contaAtual_);
    }

    // Differing natures reverse the sign of every amount, the two totals included.
    const RegValores576 valores = Valores(bem, calculados, naturezaBem != naturezaConta);
    // Has to precede SetBem, so that the asset variables show branch codes instead of list
    // positions. `bem` is read anew for each line, which keeps this to one pass per record.
    TrocaFiliais(bem);
    memorias.SetRegistro576(valores.data());

    // Plant/location reports skip the read when the asset has no history code; the others read in
    // any case. The call itself is unconditional because it also empties the two texts.
    Historico(bem, !porPlantaLocal_ || bem.Historico != 0);

    if (grupos_.bem) {
        memorias.SetTexto(&AreaTrabalho::W1, texto1004.c_str());
        memorias.SetBem(&bem);
    }
    if (grupos_.planta)
        memorias.SetPlanta(&planta);
    if (grupos_.local) {
        memorias.SetLocal(&local);
        RegRequerente requerente{};
        // The requester is known only through the location record, so it is read and set within
        // the location group.
        hrUltimo = s_.Requerentes()->LeRequerente(local.IdRequerente, &requerente);
        memorias.SetRequerente(&requerente);
    }
    // Set on every line, whatever groups the layout uses; on a repeated account it is the one kept
    // from an earlier line.
    memorias.SetConta(&conta);
    if (grupos_.gerencial)
        memorias.SetContaGerencial(&gerencial);
    if (grupos_.especie)
        memorias.SetEspecie(&especie);
    if (grupos_.textos && !porPlantaLocal_)
        memorias.SetRegistro494(&textos);
    if (grupos_.fornecedor)
        memorias.SetFornecedor(&fornecedor_);

    impressao.ImprimeFaixa(kFaixaLinha, true, false, false, 0);
    return true;
}

}   // namespace inventario
