// What every stand-in shares: slot order, the company's database found through the
// registry, the open call's failures, and fault injection per class and slot.
#include "EmpresaTeste.h"

#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IArquivoInventario.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/ILocalizacoes.h"
#include "idl/suite/IMunicipios.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IPropriedadesArquivo.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/IRequerentes.h"
#include "idl/suite/IServidorPropriedades.h"
#include "idl/suite/IArquivoCalculo.h"
#include "idl/suite/IIntegracaoContabil.h"
#include "idl/suite/IVinculosContabeis.h"
#include "idl/suite/IVinculosGerenciais.h"
#include "idl/suite/ILancamentos.h"
#include "idl/suite/ITextosBem.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"
#include "idl/suite/IZEZU.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace qk::test {
namespace {

using suite::kBancoIndisponivel;
using suite::kEmpresaNaoCadastrada;
using suite::kServidorNaoAberto;

// The vtable slot of a virtual method. Itanium C++ ABI: a pointer to a virtual member
// function holds 1 + the method's byte offset in the vtable.
template <class I, class R, class... A>
int Slot(R (I::*metodo)(A...))
{
    // Such a pointer takes two words here: the function part and an adjustment of the object's
    // address. Where it has another size the build stops, instead of the test reading wrong
    // numbers.
    static_assert(sizeof metodo == 2 * sizeof(std::uintptr_t));
    std::uintptr_t partes[2];
    // The words are copied out because the language does not allow a member pointer to be read
    // through a pointer to integers.
    std::memcpy(partes, &metodo, sizeof partes);
    // With 8-byte pointers, slot 3 lies at byte 24 and is stored as 25, and (25 - 1) / 8 gives 3
    // again. For a method that is not virtual the first word is a plain address, and the result
    // would mean nothing.
    return static_cast<int>((partes[0] - 1) / sizeof(void*));
}

// Holds the position the compiler gave a method beside the one it must have. The text serves only
// to name the method when the two differ.
struct SlotEsperado {
    const char* metodo;
    int slot;
    int esperado;
};

// A macro is needed to get both the printed name and the member pointer from one spelling:
// QK_SLOT(IBens, LeBem, 10) becomes {"IBens::LeBem", Slot(&IBens::LeBem), 10}. It works only for a
// method name that is not overloaded, since otherwise the argument of Slot would be ambiguous.
#define QK_SLOT(I, M, n) {#I "::" #M, Slot(&I::M), n}

// A call through an interface pointer goes by position, so adding, removing or moving a
// declaration makes callers built earlier reach another method. Slots 0 to 2 belong to IUnknown,
// which is why the numbers begin at 3. Positions without an entry are not checked themselves, but
// a shift among them shows at the next listed method of that interface.
TEST(Interfaces, EveryMethodStandsInItsSlot)
{
    const SlotEsperado slots[] = {
        QK_SLOT(IQKCN_Filial, SelecionaEmpresa, 3), QK_SLOT(IQKCN_Filial, Abre, 6),
        QK_SLOT(IQKCN_Filial, QuantidadeFiliais, 8), QK_SLOT(IQKCN_Filial, LeEmpresa, 9),
        QK_SLOT(IQKCN_Filial, LeTextoFilial, 11), QK_SLOT(IQKCN_Filial, LeFiliais, 12),
        QK_SLOT(IQKCN_Filial, LeRelacionamentoGerencial, 16), QK_SLOT(IQKCN_Filial, Opcao, 18),
        QK_SLOT(IQKCN_Filial, LeDadosComplementares, 60),
        QK_SLOT(IAcessoFiliais, Abre, 3), QK_SLOT(IAcessoFiliais, LeFiliaisAtivas, 8),
        QK_SLOT(IAcessoFiliais, GravaFiliaisAtivas, 9),
        QK_SLOT(IEspecies, Abre, 3), QK_SLOT(IEspecies, Fecha, 8), QK_SLOT(IEspecies, LeEspecie, 9),
        QK_SLOT(IEspecies, QuantidadeCodigos, 10), QK_SLOT(IEspecies, LeCodigos, 11),
        QK_SLOT(IEspecies, LeEspecies, 21), QK_SLOT(IEspecies, QuantidadeEspecies, 22),
        QK_SLOT(IEspecies, Quantidade, 23),
        QK_SLOT(ITextosBem, Abre, 3), QK_SLOT(ITextosBem, LeTextos, 6),
        QK_SLOT(IServidorPropriedades, Abre, 3), QK_SLOT(IServidorPropriedades, LeMesProcessamento, 9),
        QK_SLOT(IServidorPropriedades, LePropriedades, 44), QK_SLOT(IServidorPropriedades, Fecha, 65),
        QK_SLOT(IPlanoQK, Abre, 3), QK_SLOT(IPlanoQK, LeConta, 4), QK_SLOT(IPlanoQK, GravaConta, 5),
        QK_SLOT(IPlanoQK, LeConfiguracao, 7), QK_SLOT(IPlanoQK, BuscaOuCriaConta, 9),
        QK_SLOT(IPlanoQK, BuscaConta, 11), QK_SLOT(IPlanoQK, QuantidadeContas, 13),
        QK_SLOT(IPlanoQK, QuantidadeLista, 14), QK_SLOT(IPlanoQK, LeLista, 15),
        QK_SLOT(IPlanoQK, LeContaPorChave, 16), QK_SLOT(IPlanoQK, CriaConta, 21),
        QK_SLOT(IPlanoQK, Prepara, 27), QK_SLOT(IPlanoQK, LeContaParalela, 28), QK_SLOT(IPlanoQK, Inicia, 37),
        QK_SLOT(IPlanoPatrimonial, LeIds, 12), QK_SLOT(IPlanoPatrimonial, Quantidade, 13),
        QK_SLOT(IPlanoPatrimonial, LeConta, 16), QK_SLOT(IPlanoPatrimonial, FechaLeitura, 17),
        QK_SLOT(IPlanoPatrimonial, AbreLeitura, 18), QK_SLOT(IPlanoPatrimonial, Abre, 19),
        QK_SLOT(IHistoricos, Abre, 13), QK_SLOT(IHistoricos, AbreLeitura, 19), QK_SLOT(IHistoricos, Fecha, 20),
        QK_SLOT(IHistoricos, LeHistorico, 22),
        QK_SLOT(IPlantas, AbreLeitura, 3), QK_SLOT(IPlantas, FechaLeitura, 4), QK_SLOT(IPlantas, Abre, 14),
        QK_SLOT(IPlantas, LePlanta, 15), QK_SLOT(IPlantas, BuscaPai, 19), QK_SLOT(IPlantas, Quantidade, 21),
        QK_SLOT(IPlantas, LePlantas, 22), QK_SLOT(IPlantas, QuantidadePlantas, 26),
        QK_SLOT(ILocais, AbreLeitura, 3), QK_SLOT(ILocais, FechaLeitura, 4), QK_SLOT(ILocais, Abre, 15),
        QK_SLOT(ILocais, LeLocal, 16), QK_SLOT(ILocais, BuscaPai, 20), QK_SLOT(ILocais, Quantidade, 22),
        QK_SLOT(ILocais, LeLocais, 23), QK_SLOT(ILocais, QuantidadeLocais, 27),
        QK_SLOT(IRequerentes, Abre, 3), QK_SLOT(IRequerentes, LeRequerente, 5),
        QK_SLOT(ILocalizacoes, AbreLeitura, 3), QK_SLOT(ILocalizacoes, FechaLeitura, 4),
        QK_SLOT(ILocalizacoes, LeIds, 9), QK_SLOT(ILocalizacoes, Quantidade, 10),
        QK_SLOT(ILocalizacoes, Abre, 13), QK_SLOT(ILocalizacoes, LeLocalizacao, 14),
        QK_SLOT(IMunicipios, Abre, 3), QK_SLOT(IMunicipios, LeMunicipio, 5),
        QK_SLOT(IValoresCalculados, Abre, 3), QK_SLOT(IValoresCalculados, LeValores, 4),
        QK_SLOT(IValoresCalculados, LeValoresLista, 12), QK_SLOT(IValoresCalculados, LeMes, 27),
        QK_SLOT(ITransacoes, LeTransacao, 3), QK_SLOT(ITransacoes, Abre, 6),
        QK_SLOT(ITransacoes, QuantidadeDoBem, 9), QK_SLOT(ITransacoes, LeIds, 10),
        QK_SLOT(ITransacoes, LeBaixas, 22), QK_SLOT(ITransacoes, LeVendas, 24),
        QK_SLOT(ITransacoes, LeTransferencias, 25), QK_SLOT(ITransacoes, QuantidadesPeriodo, 26),
        QK_SLOT(ITransacoes, LeAglutinacoes, 27), QK_SLOT(ITransacoes, QuantidadeDoGrupo, 28),
        QK_SLOT(ITransacoes, LeDesmembramentos, 29), QK_SLOT(ITransacoes, QuantidadeParaMovimentos, 32),
        QK_SLOT(ITransacoes, QuantidadeParaResidual, 35), QK_SLOT(ITransacoes, QuantidadeTipoG, 39),
        QK_SLOT(ITransacoes, LeTipoG, 40), QK_SLOT(ITransacoes, LeParteResumos, 41),
        QK_SLOT(ITransacoes, LeParteResumosDeUmaVez, 42), QK_SLOT(ITransacoes, AnunciaBens, 11),
        QK_SLOT(ITransacoes, LeResumos, 44),
        QK_SLOT(ITransacoes, PreparaResumos, 45), QK_SLOT(ITransacoes, EncerraResumos, 46),
        QK_SLOT(ITransacoes, LeTransacaoDoResumo, 47),
        QK_SLOT(IBens, Abre, 3), QK_SLOT(IBens, IniciaSelecao, 7), QK_SLOT(IBens, Fecha, 9),
        QK_SLOT(IBens, LeBem, 10), QK_SLOT(IBens, QuantidadeConsulta, 12), QK_SLOT(IBens, QuantidadeAgregados, 13),
        QK_SLOT(IBens, LeIdsAdicoes, 14), QK_SLOT(IBens, QuantidadeAdicoes, 15), QK_SLOT(IBens, LeIds, 21),
        QK_SLOT(IBens, BuscaCodigo, 28), QK_SLOT(IBens, DefineFiltro, 34), QK_SLOT(IBens, QuantidadeMeses, 35),
        QK_SLOT(IBens, LeCalculo, 36), QK_SLOT(IBens, LeCarimboCalculo, 37), QK_SLOT(IBens, QuantidadePesquisa, 55),
        QK_SLOT(IBens, DefineOrdem, 59), QK_SLOT(IBens, LeIdsSelecao, 61), QK_SLOT(IBens, LeAgregados, 62),
        QK_SLOT(IBens, LeValoresMes, 64), QK_SLOT(IBens, DefineTabelaPlano, 67),
        QK_SLOT(IBens, DefineTabelaGerencial, 68), QK_SLOT(IBens, Marca73, 73), QK_SLOT(IBens, LeChave, 74),
        QK_SLOT(IBens, Marca79, 79), QK_SLOT(IBens, LeDatas, 80), QK_SLOT(IBens, LeBemPorPosicao, 100),
        QK_SLOT(IBens, Prepara, 114), QK_SLOT(IBens, QuantidadeParcelas, 132), QK_SLOT(IBens, LeParcela, 133),
        QK_SLOT(IBens, QuantidadeLista, 145), QK_SLOT(IBens, LeLista, 146), QK_SLOT(IBens, LeParteLista, 147),
        QK_SLOT(IBens, LeParteListaDeUmaVez, 148), QK_SLOT(IBens, AnunciaBens, 179),
        QK_SLOT(IBens, RecebeErro, 152),
        QK_SLOT(IBens, LeBemCalculo, 155), QK_SLOT(IBens, LeBemDaLista, 178),
        QK_SLOT(IBens, LeHistoricoPisCofins, 186),
        QK_SLOT(IPropriedadesArquivo, Abre, 3), QK_SLOT(IPropriedadesArquivo, IniciaLeituraFilial, 4),
        QK_SLOT(IPropriedadesArquivo, FinalizaLeituraFilial, 5), QK_SLOT(IPropriedadesArquivo, LePropriedadesFilial, 7),
        QK_SLOT(IPropriedadesArquivo, SelecionaFilial, 8), QK_SLOT(IPropriedadesArquivo, IniciaLeitura, 10),
        QK_SLOT(IPropriedadesArquivo, FinalizaLeitura, 11), QK_SLOT(IPropriedadesArquivo, LePropriedadesEmpresa, 13),
        QK_SLOT(IPropriedadesArquivo, LocalizaEmpresa, 14), QK_SLOT(IPropriedadesArquivo, Opcao, 25),
        QK_SLOT(IZEZU, GravaPrincipal, 3), QK_SLOT(IZEZU, GravaPessoaJuridica, 4),
        QK_SLOT(IZEZU, GravaPessoaFisica, 5), QK_SLOT(IZEZU, GravaPessoaRelacionada, 6),
        QK_SLOT(IZEZU, GravaComplemento, 7), QK_SLOT(IZEZU, GravaInfoExtras, 8), QK_SLOT(IZEZU, Abre, 9),
        QK_SLOT(IZEZU, LeParceiro, 10), QK_SLOT(IZEZU, LePessoaJuridica, 11), QK_SLOT(IZEZU, LePessoaFisica, 12),
        QK_SLOT(IZEZU, LePessoaRelacionada, 13), QK_SLOT(IZEZU, LeComplemento, 14),
        QK_SLOT(IZEZU, LeInfoExtras, 15), QK_SLOT(IZEZU, QuantidadeListaLetra, 16),
        QK_SLOT(IZEZU, LeListaLetra, 17), QK_SLOT(IZEZU, LeLote, 18), QK_SLOT(IZEZU, QuantidadeIds, 19),
        QK_SLOT(IZEZU, LeIds, 20), QK_SLOT(IZEZU, GravaRegistro23, 21), QK_SLOT(IZEZU, LeRegistro23, 23),
        QK_SLOT(IZEZU, GravaContato, 24), QK_SLOT(IZEZU, LeContato, 25), QK_SLOT(IZEZU, LeContatoPorChave, 26),
        QK_SLOT(IZEZU, QuantidadeContatos, 27), QK_SLOT(IZEZU, LeContatos, 28), QK_SLOT(IZEZU, LeRegistro29, 29),
        QK_SLOT(IZEZU, GravaRegistro29, 30), QK_SLOT(IZEZU, LeTaxas, 32), QK_SLOT(IZEZU, GravaTaxas, 33),
        QK_SLOT(IZEZU, Metodo35, 35), QK_SLOT(IZEZU, Metodo39, 39), QK_SLOT(IZEZU, LeInfoExtrasPorChave, 40),
        QK_SLOT(IZEZU, Metodo41, 41), QK_SLOT(IZEZU, Metodo44, 44), QK_SLOT(IZEZU, Metodo46, 46),
        QK_SLOT(IZEZU, Metodo47, 47), QK_SLOT(IZEZU, Metodo51, 51), QK_SLOT(IZEZU, Metodo59, 59),
        QK_SLOT(IZEZU, LeContatoCadastro, 60), QK_SLOT(IZEZU, Metodo62, 62), QK_SLOT(IZEZU, Metodo65, 65),
        QK_SLOT(IZEZU, Metodo67, 67), QK_SLOT(IZEZU, Metodo73, 73), QK_SLOT(IZEZU, IniciaBlocos, 75),
        QK_SLOT(IZEZU, TerminaBlocos, 76), QK_SLOT(IZEZU, LeBlocos, 77),
        QK_SLOT(IArquivoInventario, AbreArquivo, 15), QK_SLOT(IArquivoInventario, Abre, 16),
        QK_SLOT(IArquivoInventario, Prepara, 17), QK_SLOT(IArquivoInventario, LeIds, 31),
        QK_SLOT(IArquivoInventario, DefineFiltro, 32), QK_SLOT(IArquivoInventario, Quantidade, 40),
        QK_SLOT(IArquivoInventario, LeRegistro, 41),
        QK_SLOT(ILancamentos, Abre, 3), QK_SLOT(ILancamentos, GravaLancamento, 5),
        QK_SLOT(ILancamentos, EstornaLancamento, 6), QK_SLOT(ILancamentos, AbreArquivo, 7),
        QK_SLOT(ILancamentos, FechaArquivo, 8), QK_SLOT(ILancamentos, LeLancamento, 10),
        QK_SLOT(ILancamentos, QuantidadeArquivo, 14), QK_SLOT(ILancamentos, LeIds, 15),
        QK_SLOT(ILancamentos, QuantidadeMes, 16), QK_SLOT(ILancamentos, NomeiaArquivo, 17),
        QK_SLOT(ILancamentos, QuantidadeGerenciais, 28),
        QK_SLOT(IIntegracaoContabil, Abre, 3), QK_SLOT(IIntegracaoContabil, RateioGerencial, 5),
        QK_SLOT(IIntegracaoContabil, Contabiliza, 6), QK_SLOT(IIntegracaoContabil, DescartaRateio, 7),
        QK_SLOT(IIntegracaoContabil, GravaChave, 8), QK_SLOT(IIntegracaoContabil, Estorna, 10),
        QK_SLOT(IIntegracaoContabil, Fecha, 4), QK_SLOT(IIntegracaoContabil, Prepara, 12),
        QK_SLOT(IIntegracaoContabil, LeEntradas, 13),
        QK_SLOT(IVinculosGerenciais, Abre, 3), QK_SLOT(IVinculosGerenciais, AbreItens, 4),
        QK_SLOT(IVinculosGerenciais, FechaItens, 5), QK_SLOT(IVinculosGerenciais, Quantidade, 10),
        QK_SLOT(IVinculosGerenciais, LeIds, 11), QK_SLOT(IVinculosGerenciais, LeVinculo, 12),
        QK_SLOT(IVinculosContabeis, AbreLeitura, 6), QK_SLOT(IVinculosContabeis, Fecha, 7),
        QK_SLOT(IVinculosContabeis, LeVinculo, 10), QK_SLOT(IVinculosContabeis, Quantidade, 13),
        QK_SLOT(IVinculosContabeis, Abre, 16), QK_SLOT(IVinculosContabeis, LeIds, 17),
        QK_SLOT(IVinculosContabeis, QuantidadeDaConta, 18),
        QK_SLOT(IArquivoCalculo, PegaSituacao, 6), QK_SLOT(IArquivoCalculo, Fecha, 13),
        QK_SLOT(IArquivoCalculo, Abre, 14), QK_SLOT(IArquivoCalculo, Pesquisa, 19),
        QK_SLOT(IArquivoCalculo, LeResultado, 20), QK_SLOT(IArquivoCalculo, PesquisaContas, 21),
        QK_SLOT(IArquivoCalculo, PesquisaEx, 24),
    };
    // An EXPECT lets the loop go on, so one run names all the displaced methods. The first of them
    // in an interface is usually where the declaration changed.
    for (const SlotEsperado& s : slots)
        EXPECT_EQ(s.slot, s.esperado) << s.metodo;
}

// ---- The open call of every stand-in --------------------------------------------------------

// One stand-in: how to open it for a company and one read that needs it open.
struct Servidor {
    const char* nome;
    // The ids are held as pointers to the global constants, which outlive the table.
    const CLSID* clsid;
    const IID* iid;
    // Both functions take the object as IUnknown, so that one loop can drive interfaces with
    // different open calls. Each function converts it to the interface it was written for, which
    // must be the one named by the iid of the same entry.
    std::function<HRESULT(IUnknown*, const std::string&)> abre;
    // This must be a call that answers kServidorNaoAberto while nothing is open. Its output is
    // thrown away and only the result counts.
    std::function<HRESULT(IUnknown*)> le;
};

// A plain cast without QueryInterface, so nothing checks it at run time. It is right only because
// Cria asks for the object by the iid of the same table entry.
template <class I>
I* Como(IUnknown* objeto)
{
    return static_cast<I*>(objeto);
}

// Serves the interfaces whose open call takes the name and two numbers. An interface with any
// other signature needs its own function in the table. The Bstr is a temporary that lives until
// the call has returned.
template <class I>
std::function<HRESULT(IUnknown*, const std::string&)> AberturaPadrao()
{
    return [](IUnknown* objeto, const std::string& empresa) { return Como<I>(objeto)->Abre(Bstr(empresa), 1, 0); };
}

const std::vector<Servidor>& Servidores()
{
    // Built at the first call and shared by the tests after that. A new entry is covered by the
    // loops below at once, and the expected size in the first of those tests has to grow with it.
    static const std::vector<Servidor> servidores = {
        {"QKCN_Filial", &CLSID_QKCN_Filial, &IQKCN_Filial::iid, AberturaPadrao<IQKCN_Filial>(),
         [](IUnknown* o) { WORD n; return Como<IQKCN_Filial>(o)->QuantidadeFiliais(&n); }},
        {"AcessoFiliais", &CLSID_AcessoFiliais, &IAcessoFiliais::iid,
         [](IUnknown* o, const std::string& empresa) {
             // The block is zeroed first, so a shorter name ends in zeros. At most 24 characters
             // are copied.
             BlocoAberturaFiliais bloco{};
             std::strncpy(bloco.Empresa, empresa.c_str(), 24);
             return Como<IAcessoFiliais>(o)->Abre(bloco);
         },
         [](IUnknown* o) { DEF_FILIAIS_ATIVAS f; return Como<IAcessoFiliais>(o)->LeFiliaisAtivas(1, &f); }},
        {"Especies", &CLSID_Especies, &IEspecies::iid,
         [](IUnknown* o, const std::string& empresa) { return Como<IEspecies>(o)->Abre(empresa.c_str(), 1, 0, 0); },
         [](IUnknown* o) { DWORD n; return Como<IEspecies>(o)->QuantidadeEspecies(&n); }},
        {"TextosBem", &CLSID_TextosBem, &ITextosBem::iid,
         [](IUnknown* o, const std::string& empresa) { return Como<ITextosBem>(o)->Abre(empresa.c_str(), 1, 0); },
         [](IUnknown* o) {
             // The call hands over an array that the caller must free. The pointer starts as null
             // and CoTaskMemFree accepts null, so the same line serves a failed call too. The
             // result is kept until after the release.
             DWORD n = 0;
             RegTextoBem* textos = nullptr;
             const HRESULT hr = Como<ITextosBem>(o)->LeTextos(1, &n, &textos);
             CoTaskMemFree(textos);
             return hr;
         }},
        {"ServidorPropriedades", &CLSID_ServidorPropriedades, &IServidorPropriedades::iid,
         AberturaPadrao<IServidorPropriedades>(),
         [](IUnknown* o) { RegPropriedades p; return Como<IServidorPropriedades>(o)->LePropriedades(&p); }},
        {"PlanoQK", &CLSID_PlanoQK, &IPlanoQK::iid,
         [](IUnknown* o, const std::string& empresa) {
             BlocoAberturaPlano bloco{};   // a name of 24 characters fills the field, without terminator
             // The smaller of the two sizes keeps the copy inside both the name and the field:
             // "OUTRA" copies 5 bytes and leaves the rest zero.
             std::memcpy(bloco.Empresa, empresa.data(), std::min(empresa.size(), sizeof bloco.Empresa));
             // The open needs a chart letter as well as a company.
             bloco.Plano = 'C';
             return Como<IPlanoQK>(o)->Abre(bloco);
         },
         [](IUnknown* o) { DWORD n; return Como<IPlanoQK>(o)->QuantidadeContas(&n); }},
        {"PlanoPatrimonial", &CLSID_PlanoPatrimonial, &IPlanoPatrimonial::iid, AberturaPadrao<IPlanoPatrimonial>(),
         [](IUnknown* o) { DWORD n; return Como<IPlanoPatrimonial>(o)->Quantidade(&n); }},
        {"Historicos", &CLSID_Historicos, &IHistoricos::iid, AberturaPadrao<IHistoricos>(),
         [](IUnknown* o) { return Como<IHistoricos>(o)->AbreLeitura(); }},
        {"Plantas", &CLSID_Plantas, &IPlantas::iid, AberturaPadrao<IPlantas>(),
         [](IUnknown* o) { DWORD n; return Como<IPlantas>(o)->QuantidadePlantas(&n); }},
        {"Locais", &CLSID_Locais, &ILocais::iid, AberturaPadrao<ILocais>(),
         [](IUnknown* o) { DWORD n; return Como<ILocais>(o)->QuantidadeLocais(&n); }},
        {"Requerentes", &CLSID_Requerentes, &IRequerentes::iid,
         [](IUnknown* o, const std::string& empresa) {
             BlocoAberturaRequerente bloco{};
             // One byte less than the field is copied. With the zeroed block this leaves a
             // terminator even when the name is too long, unlike the chart's block above.
             std::strncpy(bloco.Empresa, empresa.c_str(), sizeof bloco.Empresa - 1);
             return Como<IRequerentes>(o)->Abre(bloco);
         },
         [](IUnknown* o) { RegRequerente r; return Como<IRequerentes>(o)->LeRequerente(1, &r); }},
        {"Localizacoes", &CLSID_Localizacoes, &ILocalizacoes::iid, AberturaPadrao<ILocalizacoes>(),
         [](IUnknown* o) { return Como<ILocalizacoes>(o)->AbreLeitura(); }},
        {"Municipios", &CLSID_Municipios, &IMunicipios::iid, AberturaPadrao<IMunicipios>(),
         [](IUnknown* o) { RegMunicipio m; return Como<IMunicipios>(o)->LeMunicipio(1, &m); }},
        {"ValoresCalculados", &CLSID_ValoresCalculados, &IValoresCalculados::iid,
         [](IUnknown* o, const std::string& empresa) {
             // The fourth argument keeps this open call out of AberturaPadrao.
             return Como<IValoresCalculados>(o)->Abre(Bstr(empresa), 1, 0, 1);
         },
         [](IUnknown* o) {
             // The call takes the addresses of the id and the month, so both have to be variables.
             const DWORD id = 1;
             const WORD mes = 2000;
             RegValoresCalculados v;
             return Como<IValoresCalculados>(o)->LeValores(&id, &mes, &v, 4);
         }},
        {"Transacoes", &CLSID_Transacoes, &ITransacoes::iid, AberturaPadrao<ITransacoes>(),
         [](IUnknown* o) { DWORD n, r; return Como<ITransacoes>(o)->QuantidadeDoBem(1, &n, &r); }},
        {"Bens", &CLSID_Bens, &IBens::iid, AberturaPadrao<IBens>(),
         [](IUnknown* o) { ChaveBem c{}; DWORD id; return Como<IBens>(o)->BuscaCodigo(&c, &id); }},
        {"PropriedadesArquivo", &CLSID_PropriedadesArquivo, &IPropriedadesArquivo::iid,
         [](IUnknown* o, const std::string& empresa) {
             // The open call must have somewhere to write its status, but the tests that use this
             // table judge only the returned result.
             WORD status = 0;
             return Como<IPropriedadesArquivo>(o)->Abre(&status, Bstr(empresa), 1, 0, 0);
         },
         [](IUnknown* o) { WORD s; DWORD s2; return Como<IPropriedadesArquivo>(o)->LocalizaEmpresa(&s, &s2); }},
        {"ZEZU", &CLSID_ZEZU, &IZEZU::iid,
         [](IUnknown* o, const std::string& empresa) { return Como<IZEZU>(o)->Abre(Bstr(empresa), 1, 0); },
         [](IUnknown* o) { DWORD n; return Como<IZEZU>(o)->QuantidadeListaLetra(Bstr("C"), &n); }},
        {"ArquivoInventario", &CLSID_ArquivoInventario, &IArquivoInventario::iid,
         [](IUnknown* o, const std::string& empresa) { return Como<IArquivoInventario>(o)->Abre(Bstr(empresa)); },
         [](IUnknown* o) { WORD w; DWORD n; return Como<IArquivoInventario>(o)->AbreArquivo(&w, &n, Bstr("INV1")); }},
        {"VinculosGerenciais", &CLSID_VinculosGerenciais, &IVinculosGerenciais::iid,
         AberturaPadrao<IVinculosGerenciais>(),
         [](IUnknown* o) { DWORD n; return Como<IVinculosGerenciais>(o)->Quantidade(&n); }},
        {"VinculosContabeis", &CLSID_VinculosContabeis, &IVinculosContabeis::iid, AberturaPadrao<IVinculosContabeis>(),
         [](IUnknown* o) { DWORD n; return Como<IVinculosContabeis>(o)->Quantidade(&n); }},
    };
    return servidores;
}

// Adds creation from a table entry to the company that the base class prepares.
class AberturaServidores : public EmpresaTeste {
protected:
    // This name hides the Cria template of the base class, so a test here that wants the template
    // has to write EmpresaTeste::Cria. The object is requested by the entry's own iid and merely
    // held as IUnknown, which is what makes the cast in Como valid.
    com::ComPtr<IUnknown> Cria(const Servidor& servidor)
    {
        com::ComPtr<IUnknown> objeto;
        EXPECT_EQ(CoCreateInstance(*servidor.clsid, nullptr, CLSCTX_ALL, *servidor.iid,
                                   objeto.ReleaseAndGetVoidAddress()),
                  S_OK)
            << servidor.nome;
        return objeto;
    }
};

TEST_F(AberturaServidores, EveryStandInOpensTheCompanyAndReadsFromItsDatabase)
{
    // Guards the loops of this group: an entry lost from the table would otherwise just go
    // untested.
    EXPECT_EQ(Servidores().size(), 21u);
    for (const Servidor& servidor : Servidores()) {
        SCOPED_TRACE(servidor.nome);
        auto objeto = Cria(servidor);
        // Creation is checked inside Cria with an EXPECT, which does not stop the test, so a null
        // object has to be caught before it is used.
        ASSERT_TRUE(objeto);
        EXPECT_EQ(servidor.le(objeto.Get()), kServidorNaoAberto) << "a read before any open";
        EXPECT_EQ(servidor.abre(objeto.Get(), kEmpresa), S_OK);
        // S_OK is 0 and failures are negative. A read may fail for want of a record, so success is
        // not demanded, but a positive number would pass for success in a caller that tests only
        // the sign.
        EXPECT_LE(servidor.le(objeto.Get()), 0) << "never a positive result";
    }
}

// An unknown name and an empty one must give the same answer. The read at the end shows that
// neither failed attempt left the object half open.
TEST_F(AberturaServidores, ACompanyWithoutRegistryEntryFailsEveryOpenCall)
{
    for (const Servidor& servidor : Servidores()) {
        SCOPED_TRACE(servidor.nome);
        auto objeto = Cria(servidor);
        EXPECT_EQ(servidor.abre(objeto.Get(), "OUTRA"), kEmpresaNaoCadastrada);
        EXPECT_EQ(servidor.abre(objeto.Get(), ""), kEmpresaNaoCadastrada);
        EXPECT_EQ(servidor.le(objeto.Get()), kServidorNaoAberto);
    }
}

// Three faulty registrations are told apart by their result. A folder without the database and one
// with a damaged file both mean that the database is unavailable, while an empty folder value
// counts as a company that is not registered.
TEST_F(AberturaServidores, ACompanyFolderWithoutItsDatabaseFailsTheOpenCall)
{
    TempDir vazia;
    GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\VAZIA", "CP", vazia.str());
    TempDir estragada;
    // A file of nothing but the letter x lacks the SQLite header. SQLite notices this only when it
    // first reads the file, so a server that opened the connection without reading would miss it.
    WriteFile(estragada / suite::kArquivoBanco, std::string(4096, 'x'));
    // This value ends in a slash and the one for VAZIA does not, so both spellings lead to the
    // folder here.
    GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\ESTRAGADA", "CP", estragada.str() + "/");
    GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\SEMPASTA", "CP", "");
    for (const Servidor& servidor : Servidores()) {
        SCOPED_TRACE(servidor.nome);
        auto objeto = Cria(servidor);
        EXPECT_EQ(servidor.abre(objeto.Get(), "VAZIA"), kBancoIndisponivel);
        EXPECT_EQ(servidor.abre(objeto.Get(), "ESTRAGADA"), kBancoIndisponivel);
        EXPECT_EQ(servidor.abre(objeto.Get(), "SEMPASTA"), kEmpresaNaoCadastrada);
    }
    // SQLite's plain open call creates a missing file. Without this check, a server using it could
    // leave an empty database behind in the company's folder.
    EXPECT_FALSE(std::filesystem::exists(vazia / suite::kArquivoBanco)) << "no empty database is created";
}

// A lock held by another connection past the open's wait: the company is there but busy, a
// result of its own; the open succeeds once the lock is gone.
TEST_F(AberturaServidores, ACompanyLockedByAnotherConnectionIsBusy)
{
    sqlite3* outra = nullptr;
    ASSERT_EQ(sqlite3_open((Pasta() / suite::kArquivoBanco).c_str(), &outra), SQLITE_OK);
    // EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first statement
    // that needs it.
    ASSERT_EQ(sqlite3_exec(outra, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The base class's template is named in full because this fixture has a Cria of its own.
    auto filial = EmpresaTeste::Cria<IQKCN_Filial>(CLSID_QKCN_Filial);
    EXPECT_EQ(filial->Abre(Bstr(kEmpresa), 1, 0), suite::kBancoOcupado);
    // Fixes the number itself: it is the Windows lock violation, error 33 or hexadecimal 21, in
    // HRESULT form. Callers that compare with the number depend on it.
    EXPECT_EQ(suite::kBancoOcupado, static_cast<HRESULT>(0x80070021));
    ASSERT_EQ(sqlite3_exec(outra, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(outra);
    // The same object is used again, so an open that met the lock must not spoil it for a later
    // attempt.
    EXPECT_EQ(filial->Abre(Bstr(kEmpresa), 1, 0), S_OK);
}

// A failed open must not replace or close what was open before. The single branch inserted first
// makes this visible: a count of 1 can only come from the company opened first.
TEST_F(AberturaServidores, AFailedOpenAfterAGoodOneLeavesTheCompanyOpen)
{
    Sql("INSERT INTO RegFilial (Filial, Nome) VALUES (1, 'Matriz')");
    auto filial = Aberto<IQKCN_Filial>(CLSID_QKCN_Filial);
    EXPECT_EQ(filial->Abre(Bstr("OUTRA"), 1, 0), kEmpresaNaoCadastrada);
    WORD n = 0;
    EXPECT_EQ(filial->QuantidadeFiliais(&n), S_OK);
    EXPECT_EQ(n, 1);
}

TEST_F(AberturaServidores, TheDatabaseOpenedLastIsKnownToTheProcess)
{
    EXPECT_EQ(suite::UltimoBancoAberto(), nullptr);
    auto bens = Aberto<IBens>(CLSID_Bens);
    auto aberto = suite::UltimoBancoAberto();
    ASSERT_NE(aberto, nullptr);
    EXPECT_EQ(std::filesystem::path(aberto->Caminho()).filename(), suite::kArquivoBanco);
    // The folder is made canonical before the comparison, because a temporary path may pass
    // through a symbolic link that the stored path has already resolved.
    EXPECT_EQ(std::filesystem::path(aberto->Caminho()).parent_path(), std::filesystem::canonical(Pasta()));
    bens = nullptr;
    aberto = nullptr;
    EXPECT_EQ(suite::UltimoBancoAberto(), nullptr) << "released with its last stand-in";
}

// Only the registry is consulted, so the folders need not exist.
TEST(PastaEmpresaSuite, ReadsTheCompanysValueAndCompletesItWithASlash)
{
    RegistryFixture registro;
    GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\ACME", "CP", "/dados/acme");
    GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\BETA", "CP", "/dados/beta/");
    GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\GAMA", "EF", "/dados/gama/");
    // An empty folder in a case means that the company has none.
    struct Caso {
        const char* empresa;
        const char* pasta;
    };
    // The first two cases expect the slash to be added, and BETA expects that a slash already
    // there is not doubled. The others must yield an empty text, not a lone slash, which would
    // name the root folder.
    const Caso casos[] = {
        {"ACME", "/dados/acme/"},
        {"acme", "/dados/acme/"},     // the registry ignores case
        {"BETA", "/dados/beta/"},
        {"GAMA", ""},                 // another module's folder only
        {"NENHUMA", ""},
        {"", ""},
        {"ACME\\..", ""},             // would name another key
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(suite::PastaEmpresaSuite(caso.empresa), caso.pasta) << caso.empresa;
}

// ---- Fault injection -------------------------------------------------------------------------

class FalhasInjetadas : public EmpresaTeste {
protected:
    FalhasInjetadas() { Sql("INSERT INTO RegFilial (Filial, Nome) VALUES (1, 'Matriz'), (2, 'Filial')"); }
};

TEST_F(FalhasInjetadas, TheNextCallsOfOneSlotFailWithoutTouchingTheirOutValues)
{
    auto filial = Aberto<IQKCN_Filial>(CLSID_QKCN_Filial);
    // Slot 8 is QuantidadeFiliais, as the slot table above states. The 2 is the number of calls to
    // fail, after which the injection is used up.
    suite::InjectCallFailure(CLSID_QKCN_Filial, 8, 2, RPC_S_SERVER_UNAVAILABLE_HR);
    for (int i = 0; i < 2; ++i) {
        // A value the server would not give for two branches. Finding it unchanged shows that the
        // failing call did not write to it, not even a zero.
        WORD n = 0xBEEF;
        EXPECT_EQ(filial->QuantidadeFiliais(&n), RPC_S_SERVER_UNAVAILABLE_HR);
        EXPECT_EQ(n, 0xBEEF);
    }
    WORD n = 0;
    // The third call gets through to the server and returns the real count.
    EXPECT_EQ(filial->QuantidadeFiliais(&n), S_OK);
    EXPECT_EQ(n, 2);
}

// Three objects separate the possible mistakes: two of one class show that the instance does not
// matter, and the third shows that the class does.
TEST_F(FalhasInjetadas, AnInjectionHoldsForItsClassAndSlotOnly)
{
    auto filial = Aberto<IQKCN_Filial>(CLSID_QKCN_Filial);
    auto outra = Aberto<IQKCN_Filial>(CLSID_QKCN_Filial);
    auto plantas = Aberto<IPlantas>(CLSID_Plantas);
    suite::InjectCallFailure(CLSID_QKCN_Filial, 12, 5, E_FAIL);
    // This is the number of QuantidadeFiliais in the other class. If injections were kept by slot
    // number alone, the count below would fail.
    suite::InjectCallFailure(CLSID_Plantas, 8, 5, E_FAIL);   // slot 8 of another class

    WORD n = 0;
    EXPECT_EQ(filial->QuantidadeFiliais(&n), S_OK) << "another slot of the class";
    DWORD plantasN = 0;
    EXPECT_EQ(plantas->QuantidadePlantas(&plantasN), S_OK);
    RegFilial registro{};
    // The failing call is made on the second object, though the injection names only the class and
    // slot 12. It also takes effect on objects created before it.
    EXPECT_EQ(outra->LeFiliais(1, &registro), E_FAIL) << "every instance of the class";
}

TEST_F(FalhasInjetadas, EveryCallAfterTheFirstOnesFailsUntilCleared)
{
    auto filial = Aberto<IQKCN_Filial>(CLSID_QKCN_Filial);
    // Here the 2 is the number of calls that still succeed. The failure after them has no count of
    // its own and lasts until it is cleared, unlike that of InjectCallFailure.
    suite::InjectCallFailureAfter(CLSID_QKCN_Filial, 8, 2, E_ACCESSDENIED);
    WORD n = 0;
    EXPECT_EQ(filial->QuantidadeFiliais(&n), S_OK);
    EXPECT_EQ(filial->QuantidadeFiliais(&n), S_OK);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(filial->QuantidadeFiliais(&n), E_ACCESSDENIED);
    // Clearing takes the same class and slot as the injection, and the very next call succeeds.
    suite::ClearCallFailure(CLSID_QKCN_Filial, 8);
    EXPECT_EQ(filial->QuantidadeFiliais(&n), S_OK);
}

TEST_F(FalhasInjetadas, PositiveResultsAndTheOpenCallCanBeInjectedToo)
{
    // Created without being opened, because the open call itself, slot 6, is the one that is to
    // fail.
    auto filial = Cria<IQKCN_Filial>(CLSID_QKCN_Filial);
    suite::InjectCallFailure(CLSID_QKCN_Filial, 6, 1, E_FAIL);
    EXPECT_EQ(filial->Abre(Bstr(kEmpresa), 1, 0), E_FAIL);
    WORD n = 0;
    EXPECT_EQ(filial->QuantidadeFiliais(&n), kServidorNaoAberto) << "the failed open opened nothing";

    auto especies = Cria<IEspecies>(CLSID_Especies);
    // A positive value is handed through as it is, so tests can also imitate a server that answers
    // with neither S_OK nor a failure. Slot 3 is the open call of this class.
    suite::InjectCallFailure(CLSID_Especies, 3, 1, 7);
    EXPECT_EQ(especies->Abre(kEmpresa, 1, 0, 0), 7);
}

// Creation is a step before any slot exists, so it has an injection of its own in the COM layer,
// again by class and number of failures. The first attempt must leave the pointer empty and the
// second must succeed.
TEST_F(FalhasInjetadas, CreationFailsThroughTheComLayer)
{
    com::InjectCreateFailure(CLSID_Especies, 1, RPC_S_SERVER_UNAVAILABLE_HR);
    com::ComPtr<IEspecies> especies;
    EXPECT_EQ(CoCreateInstance(CLSID_Especies, nullptr, CLSCTX_LOCAL_SERVER, IEspecies::iid,
                               especies.ReleaseAndGetVoidAddress()),
              RPC_S_SERVER_UNAVAILABLE_HR);
    EXPECT_FALSE(especies);
    EXPECT_EQ(CoCreateInstance(CLSID_Especies, nullptr, CLSCTX_LOCAL_SERVER, IEspecies::iid,
                               especies.ReleaseAndGetVoidAddress()),
              S_OK);
}

// Checks the helper that copies a vector into memory the caller releases with CoTaskMemFree. The
// count is written through the caller's pointer, so its type, WORD or DWORD here, sets how many
// records can be handed over.
TEST(MemoriaTarefa, ArraysTheCallerFreesCarryTheirRecordsAndCount)
{
    struct Item {
        std::uint8_t bytes[56];
    };
    // Record i is filled with the byte i + 1, so any byte tells which record it came from. The
    // last byte of the third one being 3 shows that the copy reached the end of all 168 bytes.
    std::vector<Item> itens(3);
    for (std::size_t i = 0; i < itens.size(); ++i)
        std::memset(itens[i].bytes, static_cast<int>(i + 1), sizeof itens[i].bytes);

    WORD n = 0;
    Item* bloco = nullptr;
    ASSERT_EQ(suite::EntregaEmMemoriaTarefa(itens, &n, &bloco), S_OK);
    ASSERT_EQ(n, 3);
    ASSERT_NE(bloco, nullptr);
    EXPECT_EQ(bloco[2].bytes[55], 3);
    CoTaskMemFree(bloco);

    // Both outputs start with wrong values, a 9 and an address that is not null, so the checks
    // prove that an empty vector sets them. The address is only a marker and is not read through.
    DWORD vazio = 9;
    Item* nenhum = reinterpret_cast<Item*>(&vazio);
    ASSERT_EQ(suite::EntregaEmMemoriaTarefa(std::vector<Item>{}, &vazio, &nenhum), S_OK);
    EXPECT_EQ(vazio, 0u);
    EXPECT_EQ(nenhum, nullptr);

    // More records than the count's width holds: nothing is handed out.
    std::vector<std::uint8_t> muitos(70000);
    // The count is a WORD, which ends at 65535. Cut to 16 bits, 70000 would become 4464 and the
    // caller would see too few records, so the call has to refuse. Count and pointer must then
    // keep what they held before.
    std::uint8_t* recusado = nullptr;
    n = 7;
    EXPECT_EQ(suite::EntregaEmMemoriaTarefa(muitos, &n, &recusado), E_FAIL);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(recusado, nullptr);
}

TEST(Servidores, RemovedStandInsAreNoLongerCreated)
{
    suite::RegistraServidores();
    suite::RemoveServidores();
    com::ComPtr<IBens> bens;
    EXPECT_EQ(CoCreateInstance(CLSID_Bens, nullptr, CLSCTX_ALL, IBens::iid, bens.ReleaseAndGetVoidAddress()),
              REGDB_E_CLASSNOTREG);
}

}   // namespace
}   // namespace qk::test
