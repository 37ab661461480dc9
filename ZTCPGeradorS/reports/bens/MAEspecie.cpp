#include "ZTCPGeradorS/reports/bens/MAEspecie.h"

#include "idl/suite/RegistrosCadastro.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Source name and lines of the fatal-error reports after the species client's calls.
constexpr const char* kFonteMAEspecie = "MAEspecie";
constexpr int kLinhaConecta = 37;
constexpr int kLinhaInicializa = 50;
constexpr int kLinhaQuantidade = 59;
constexpr int kLinhaLeEspecies = 64;
constexpr int kLinhaLeEspecie = 88;

// The listing prints the captions of bands 1 and 2 under each page header.
constexpr std::int32_t kFaixasTituloMAEspecie = 2;
constexpr std::int32_t kFaixaEspecie = 1;

// At most this many species are read when the whole list is printed: a count beyond any
// company's species (a server's garbage) must not make the run allocate without bound.
constexpr DWORD kMaximoEspecies = 1'000'000;

// The species client's connect, the properties server, the client's start, the server's
// open; the properties server goes at the end of the listing.
using servidores::Servidor;
constexpr servidores::Passo kAberturaMAEspecie[] = {
    servidores::Chamada(0),
    servidores::Cria(Servidor::Propriedades),
    servidores::Chamada(1),
    servidores::Abre(Servidor::Propriedades),
};
constexpr servidores::Passo kLiberacaoMAEspecie[] = {servidores::Libera(Servidor::Propriedades)};

// Offset of the species code with '.' separators in the species record.
constexpr std::size_t kPosicaoCodigo = offsetof(RegEspecie, CodigoFormatado);

// The species code with '.' separators: from its offset up to its zero, within the record.
std::string_view CodigoEspecie(const RegEspecie& especie)
{
    const char* codigo = reinterpret_cast<const char*>(&especie) + kPosicaoCodigo;
    return {codigo, strnlen(codigo, sizeof(RegEspecie) - kPosicaoCodigo)};
}

}   // namespace

CMAEspecie::CMAEspecie() = default;

// The species client releases its server when the run ended before it did.
CMAEspecie::~CMAEspecie() = default;

std::size_t CMAEspecie::TamanhoMascara(std::string_view mascara)
{
    return static_cast<std::size_t>(std::count_if(mascara.begin(), mascara.end(), [](char c) { return c != '.'; }));
}

std::string CMAEspecie::ChaveEspecie(std::string_view codigo, std::size_t tamanhoMascara)
{
    std::string chave;
    std::copy_if(codigo.begin(), codigo.end(), std::back_inserter(chave), [](char c) { return c != '.'; });
    if (chave.size() < tamanhoMascara)
        chave.append(tamanhoMascara - chave.size(), '0');
    return chave;
}

bool CMAEspecie::Imprime()
{
    m_contexto.nFaixasTitulo = kFaixasTituloMAEspecie;
    CImpressao impressao;
    impressao.SetContexto(m_contexto);
    if (!impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }

    // A fatal species error goes to the company's log file, not to a message box.
    const DEF_PARAMETROS_DIALOGO& parametros = m_contexto.rParametros;
    const servidores::Abertura abertura = servidores::AberturaDe(parametros);
    CConjuntoServidores conjunto;
    const bool conectado = conjunto.Executa(kAberturaMAEspecie, abertura,
                                            {[&] {
                                                 m_especie.Conecta(TRUE);
                                                 m_especie.VerificaErro(kFonteMAEspecie, kLinhaConecta);
                                                 return S_OK;
                                             },
                                             [&] {
                                                 m_especie.Inicializa(abertura.empresa.c_str(), parametros.hUsuario,
                                                                      parametros.nSecao);
                                                 m_especie.VerificaErro(kFonteMAEspecie, kLinhaInicializa);
                                                 return S_OK;
                                             }});
    if (!conectado)
        return false;
    IServidorPropriedades* propriedades = conjunto.Propriedades();

    std::vector<RegEspecie> especies;
    const bool selecionadas = m_nPosicoesEspecies != 0;
    if (!selecionadas) {
        DWORD quantidade = 0;
        m_especie.QuantidadeEspecies(&quantidade);
        m_especie.VerificaErro(kFonteMAEspecie, kLinhaQuantidade);
        especies.resize(std::min(quantidade, kMaximoEspecies));
        m_especie.LeEspecies(static_cast<DWORD>(especies.size()), especies.data());
        m_especie.VerificaErro(kFonteMAEspecie, kLinhaLeEspecies);
    }

    // The mask's digits set the length every key is filled to; an unanswered call leaves
    // the record zeroed, so no key is filled.
    RegPropriedades registroPropriedades{};
    propriedades->LePropriedades(&registroPropriedades);
    const std::size_t tamanhoMascara = TamanhoMascara(qk::FixedText(registroPropriedades.MascaraEspecie));

    if (selecionadas) {
        especies.resize(m_nPosicoesEspecies);
        for (std::uint32_t i = 0; i < m_nPosicoesEspecies; ++i) {
            // Ids 0 and -1 give a zeroed record without a server call.
            const LONG id = m_pPosicoesEspecies ? static_cast<LONG>(m_pPosicoesEspecies[i].nPosicao) : 0;
            m_especie.LeEspecie(id, &especies[i]);
            m_especie.VerificaErro(kFonteMAEspecie, kLinhaLeEspecie);
        }
    }
    m_especie.Desconecta();

    for (const RegEspecie& especie : especies) {
        // The page is written even when the band prints nothing visible.
        impressao.SetGravaPaginas(true);
        if (ChaveEspecie(CodigoEspecie(especie), tamanhoMascara).empty())
            continue;
        if (m_contexto.pMemorias)
            m_contexto.pMemorias->SetEspecie(&especie);
        impressao.ImprimeFaixa(kFaixaEspecie, true, false, false, 0);
    }

    especies.clear();
    conjunto.Executa(kLiberacaoMAEspecie);
    impressao.Finaliza();
    return true;
}
