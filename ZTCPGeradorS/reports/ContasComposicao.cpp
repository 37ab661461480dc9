/*
 * Gathers what account reports work from: the servers of a run, the branches a user may see, the
 * accounts of the asset and managerial charts, indexes of calculation records and sums of their
 * values. ServidoresContaGerencial runs fixed tables of steps that call back into lambdas, where
 * the branch list, the calculation file and the account sums are prepared. Both chart readers fill
 * the same entry type, identified by PosicaoCP, so Busca, Ids and ImagemConta work on either list.
 */
#include "ZTCPGeradorS/reports/ContasComposicao.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/MoedaCircular.h"
#include "framework/QKTrace.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IServidorPropriedades.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace contas {

namespace {

constexpr std::size_t kMaximoFiliais = 500;
// Counts of the chart servers beyond these are not allocated.
constexpr DWORD kMaximoContas = 1'000'000;
// A period's transfer list beyond this many records is not allocated.
constexpr DWORD kMaximoTransferencias = 4'000'000;

constexpr char kFalhaFiliais[] = "Erro na inicialização do componete de FILIAIS";

// A text of `origem` (up to its NUL, within its field) into `destino`, cut so that its
// terminator fits.
template <class D, std::size_t N, class O, std::size_t M>
void CopiaCampo(D (&destino)[N], const O (&origem)[M])
{
    static_assert(sizeof(D) == 1 && sizeof(O) == 1);
    const auto* texto = reinterpret_cast<const char*>(origem);
    // Writes no terminator of its own: the destination must be zeroed beforehand, as the callers'
    // new records are. From a full 12-byte field into one of 10, nine characters are copied.
    std::memcpy(destino, texto, strnlen(texto, std::min(M, N - 1)));
}

}   // namespace

int ComparaSemCaixa(std::string_view a, std::string_view b)
{
    // Views need not end with a NUL, so just the common length is compared; "abc" and "ABCD" tie
    // there and the shorter sorts first, giving -1.
    const std::size_t n = std::min(a.size(), b.size());
    if (const int r = strncasecmp(a.data(), b.data(), n); r != 0)
        return r;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string ClassificacaoNoNivel(std::string_view classificacao, std::int32_t nivel)
{
    if (nivel <= 0)
        return std::string(classificacao);
    std::int32_t separadores = 0;
    for (std::size_t i = 0; i < classificacao.size(); ++i) {
        const char c = classificacao[i];
        if (c != '.' && c != '-' && c != '/')
            continue;
        // Cuts before the separator that would open the next level: "1.02.003" at level 2 gives
        // "1.02"; at level 3 it has too few separators and stays whole.
        if (++separadores == nivel)
            return std::string(classificacao.substr(0, i));
    }
    return std::string(classificacao);
}

const RegContaPlano& ContasPorClassificacao::NoNivel(std::string_view classificacao, std::int32_t nivel)
{
    std::string cortada = ClassificacaoNoNivel(classificacao, nivel);
    if (const auto achada = m_contas.find(cortada); achada != m_contas.end())
        return achada->second;
    DWORD id = 0;
    hrUltimo = m_plano.BuscaConta(qk::Bstr(std::string_view(cortada)), &id);
    RegContaPlano conta{};
    hrUltimo = m_plano.LeConta(id, &conta);
    // Stored whatever the two calls returned, so a classification that was not found is kept as
    // well and not searched again. The caller gets a reference to the cache's own entry.
    return m_contas.emplace(std::move(cortada), conta).first->second;
}

std::map<ChaveCalculo, std::vector<const RegCalculoMensal*>> IndiceCalculos(std::span<const RegCalculoMensal> registros)
{
    // The vectors hold pointers into `registros`, so the records have to outlive the index and
    // stay in place. Within a key they keep the order of the input.
    std::map<ChaveCalculo, std::vector<const RegCalculoMensal*>> indice;
    for (const RegCalculoMensal& r : registros)
        indice[{WORD{r.Filial}, DWORD{r.ContaPatrimonial}, DWORD{r.ContaGerencial}}].push_back(&r);
    return indice;
}

std::map<ChaveCalculo, std::vector<const RegCalculoMensal*>> IndiceCalculos(std::span<const RegCalculoMensal> registros,
                                                                            std::span<const WORD> filiais)
{
    // binary_search needs sorted numbers and the caller's list is read-only, hence the copy. An
    // empty list gives an empty index.
    std::vector<WORD> listadas(filiais.begin(), filiais.end());
    std::sort(listadas.begin(), listadas.end());
    std::map<ChaveCalculo, std::vector<const RegCalculoMensal*>> indice;
    for (const RegCalculoMensal& r : registros)
        if (std::binary_search(listadas.begin(), listadas.end(), WORD{r.Filial}))
            indice[{WORD{r.Filial}, DWORD{r.ContaPatrimonial}, DWORD{r.ContaGerencial}}].push_back(&r);
    return indice;
}

namespace {

using servidores::Servidor;
namespace sv = servidores;

// The creations (a failed one ends the run), QKCN_Filial's trace and check (Chamada 0: a
// failed creation ends the process), the opens, the permitted branches (1), the calculation
// file and the account sums (2) and the transactions server last. The results of the opens of
// chart 'C', the asset chart and QKCN_Filial are kept.
constexpr sv::Passo kAberturaContaGerencial[] = {
    sv::Cria(Servidor::PlanoPatrimonial),
    sv::Cria(Servidor::PlanoContabil),
    sv::Cria(Servidor::Filial).Segue(),
    sv::Chamada(0),
    sv::Cria(Servidor::IndicesMoeda),
    sv::Cria(Servidor::PlanoGerencial),
    sv::Abre(Servidor::PlanoContabil).Guarda(),
    sv::Prepara(Servidor::PlanoContabil).Guarda(),
    sv::Abre(Servidor::PlanoPatrimonial).Guarda(),
    sv::Abre(Servidor::Filial).Guarda(),
    sv::Chamada(1),
    sv::AbreLeitura(Servidor::PlanoPatrimonial).Guarda(),
    sv::Chamada(2),
    sv::Abre(Servidor::PlanoGerencial),
    sv::Prepara(Servidor::PlanoGerencial),
    sv::Cria(Servidor::Transacoes),
    sv::Abre(Servidor::Transacoes),
};
// QKCN_Filial's release is traced when it was held (Chamadas 0 and 1).
constexpr sv::Passo kLiberacaoContaGerencial[] = {
    sv::Chamada(0),
    sv::Libera(Servidor::Filial),
    sv::Chamada(1),
    sv::Libera(Servidor::PlanoContabil),
    sv::FechaLeitura(Servidor::PlanoPatrimonial),
    sv::Libera(Servidor::PlanoPatrimonial),
    sv::Libera(Servidor::IndicesMoeda),
    sv::Libera(Servidor::PlanoGerencial),
    sv::Libera(Servidor::Transacoes),
};

}   // namespace

bool ServidoresContaGerencial::Abre(const std::string& empresa, WORD usuario, LONG secao, const char* fonte,
                                    std::vector<WORD>& filiais, CCustomArqCalculo& arquivo, CSomaConta& soma)
{
    // The lambdas are matched by position: the first is Chamada(0) of the table, the next
    // Chamada(1), then Chamada(2), so a reordering has to touch both. They fill the caller's
    // objects by reference.
    return Executa(kAberturaContaGerencial, sv::Abertura{empresa, usuario, secao},
                   {[&] {
                        Trace("QKCN_Filial", fonte, __LINE__);
                        if (!Filial()) {
                            AfxMessageBox(kFalhaFiliais, MB_OK);
                            qk::platform::EndProcess(1);
                        }
                        return S_OK;
                    },
                    [&] {
                        filiais = FiliaisPermitidas(empresa, usuario, secao);
                        return S_OK;
                    },
                    [&] {
                        arquivo.Conecta();
                        arquivo.Abre(empresa);
                        soma.Inicializa(empresa, usuario, secao);
                        return S_OK;
                    }});
}

void ServidoresContaGerencial::Libera(const char* fonte)
{
    // Shared by both lambdas and set before the release, because afterwards Filial() can no longer
    // tell whether the server was held.
    bool tinhaFilial = false;
    Executa(kLiberacaoContaGerencial, {},
            {[&] {
                 tinhaFilial = Filial() != nullptr;
                 return S_OK;
             },
             [&] {
                 if (tinhaFilial)
                     Trace("~QKCN_Filial", fonte, __LINE__);
                 return S_OK;
             }});
}

bool LePropriedades(const std::string& empresa, WORD usuario, LONG secao, RegPropriedades& propriedades)
{
    qk::com::ComPtr<IServidorPropriedades> servidor;
    // The return value speaks of the server's creation alone, not of the open or the read that
    // follow.
    if (FAILED(qk::com::CreateServer(CLSID_ServidorPropriedades, servidor)))
        return false;
    servidor->Abre(qk::Bstr{std::string_view(empresa)}, usuario, secao);
    servidor->LePropriedades(&propriedades);
    return true;
}

qk::platform::VetorGrande<RegTransacao> Transferencias(ITransacoes& transacoes, WORD primeiro, WORD ultimo,
                                                       ContagensPeriodo& contagens)
{
    contagens = ContagensPeriodo{};
    transacoes.QuantidadesPeriodo(&contagens, primeiro, ultimo);
    // The list is cut, the counts are not: with 5,000,000 transfers reported, `contagens` keeps
    // that number and 4,000,000 records are asked for. With none, the server is not asked for a
    // list.
    qk::platform::VetorGrande<RegTransacao> lista(std::min(DWORD{contagens.Transferencias}, kMaximoTransferencias));
    if (!lista.empty())
        transacoes.LeTransferencias(static_cast<DWORD>(lista.size()), lista.data());
    return lista;
}

std::vector<WORD> FiliaisPermitidas(const std::string& empresa, WORD usuario, LONG secao)
{
    qk::com::ComPtr<IAcessoFiliais> acesso;
    if (FAILED(qk::com::CreateServer(CLSID_AcessoFiliais, acesso))) {
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1);
    }
    acesso->Abre(BlocoFiliais(empresa, usuario, secao));
    DEF_FILIAIS_ATIVAS flags{};
    acesso->LeFiliaisAtivas(usuario, &flags);
    std::vector<WORD> filiais;
    // The index in the table is the branch number, so the result is ascending and without
    // duplicates.
    for (std::size_t filial = 0; filial < kMaximoFiliais; ++filial)
        if (flags.FiliaisAtivas[filial] != 0)
            filiais.push_back(static_cast<WORD>(filial));
    return filiais;
}

// Takes the identity from one chart and the texts from the other: PosicaoCP is the asset account's
// id, while code, classification and name come from the accounting account that IdContaContabil
// points to. Each id in the list gives an entry.
std::vector<DCP_REL_REGISTRO_CONTA> ContasPatrimoniais(IPlanoPatrimonial& patrimonial, IPlanoQK& contabil)
{
    DWORD quantidade = 0;
    patrimonial.Quantidade(&quantidade);
    std::vector<DWORD> ids(std::min(quantidade, kMaximoContas));
    if (!ids.empty())
        patrimonial.LeIds(static_cast<DWORD>(ids.size()), ids.data());
    std::vector<DCP_REL_REGISTRO_CONTA> lista;
    for (DWORD id : ids) {
        // A new record for each id, so a read that fills nothing leaves blanks and not the
        // previous account's data.
        RegContaPatrimonial conta{};
        patrimonial.LeConta(id, &conta);
        RegContaPlano contabilConta{};
        contabil.LeConta(conta.IdContaContabil, &contabilConta);
        DCP_REL_REGISTRO_CONTA& entrada = lista.emplace_back();
        CopiaCampo(entrada.Codigo, contabilConta.Codigo);
        CopiaCampo(entrada.Classificacao, contabilConta.Classificacao);
        CopiaCampo(entrada.Nome, contabilConta.Descricao);
        entrada.PosicaoCP = id;
    }
    return lista;
}

std::vector<DCP_REL_REGISTRO_CONTA> ContasGerenciais(IPlanoQK& gerencial, bool codigoProprio)
{
    DWORD quantidade = 0;
    gerencial.QuantidadeLista(qk::Bstr("X"), 0, &quantidade);
    std::vector<ItemListaPlano> itens(std::min(quantidade, kMaximoContas));
    if (!itens.empty())
        gerencial.LeLista(static_cast<DWORD>(itens.size()), itens.data());
    std::vector<DCP_REL_REGISTRO_CONTA> lista;
    for (const ItemListaPlano& item : itens) {
        RegContaPlano conta{};
        // Only the low 24 bits of IdConta go to LeConta: 0x0100002A asks for account 42.
        gerencial.LeConta(item.IdConta & 0xFFFFFF, &conta);
        // Accounts of other types are left out, and so is a record LeConta did not fill, its Tipo
        // still being 0.
        if (conta.Tipo != 'A')
            continue;
        DCP_REL_REGISTRO_CONTA& entrada = lista.emplace_back();
        CopiaCampo(entrada.Codigo, conta.Codigo);
        if (codigoProprio)
            CopiaCampo(entrada.CodigoProprio, conta.Codigo);
        CopiaCampo(entrada.Classificacao, conta.Classificacao);
        CopiaCampo(entrada.Nome, conta.Descricao);
        entrada.PosicaoCP = conta.Id;
    }
    return lista;
}

RegContaPlano ImagemConta(const DCP_REL_REGISTRO_CONTA& entrada)
{
    // Zeroing ends the copied texts and leaves every field other than these three at 0, the id
    // included.
    RegContaPlano imagem{};
    CopiaCampo(imagem.Codigo, entrada.Codigo);
    CopiaCampo(imagem.Classificacao, entrada.Classificacao);
    CopiaCampo(imagem.Descricao, entrada.Nome);
    return imagem;
}

RegContaPlano ImagemRotulo(const char* rotulo)
{
    RegContaPlano imagem{};
    // strncpy does not end a text that reaches its limit; the last byte is still 0 from the
    // initialisation. `rotulo` must not be null.
    std::strncpy(imagem.Descricao, rotulo, sizeof imagem.Descricao - 1);
    return imagem;
}

const DCP_REL_REGISTRO_CONTA* Busca(const std::vector<DCP_REL_REGISTRO_CONTA>& lista, DWORD id)
{
    // The first match wins. The pointer returned goes into `lista` and is invalid once the vector
    // reallocates.
    const auto achada =
        std::find_if(lista.begin(), lista.end(), [id](const DCP_REL_REGISTRO_CONTA& e) { return e.PosicaoCP == id; });
    return achada == lista.end() ? nullptr : &*achada;
}

std::vector<DWORD> Ids(const std::vector<DCP_REL_REGISTRO_CONTA>& lista)
{
    std::vector<DWORD> ids;
    ids.reserve(lista.size());
    for (const DCP_REL_REGISTRO_CONTA& entrada : lista)
        ids.push_back(entrada.PosicaoCP);
    return ids;
}

// Leaves value 8 out because in a total made by Acumula it is value 7 minus value 13, and both are
// already in the sum.
std::int64_t SomaSemOito(const ValoresComposicao& v)
{
    std::int64_t soma = 0;
    for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
        if (k != 8)
            soma = moeda::Soma(soma, v.Valor[k].int64);
    return soma;
}

void Acumula(ValoresComposicao& total, const ValoresComposicao& parcela)
{
    for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
        if (k != 8)
            total.Valor[k].int64 = moeda::Soma(total.Valor[k].int64, parcela.Valor[k].int64);
    // Derived again once 7 and 13 are summed; the parcel's own value 8 is ignored. Totals of 100
    // and 30 give 70.
    total.Valor[8].int64 = moeda::Subtrai(total.Valor[7].int64, total.Valor[13].int64);
}

std::int64_t Soma66(const ResultadoSoma& r)
{
    // Ties the loop to the record's layout: 66 currencies of 8 bytes fill the 528 bytes before
    // Reservado528, and a change that moves that field stops the build.
    static_assert(offsetof(ResultadoSoma, Reservado528) == 66 * sizeof(CY));
    const auto* valores = reinterpret_cast<const BYTE*>(&r);
    std::int64_t soma = 0;
    for (std::size_t k = 0; k < 66; ++k) {
        CY valor;
        std::memcpy(&valor, valores + k * sizeof(CY), sizeof valor);
        soma = moeda::Soma(soma, valor.int64);
    }
    return soma;
}

}   // namespace contas
