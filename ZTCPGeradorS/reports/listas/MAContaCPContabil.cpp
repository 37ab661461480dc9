#include "ZTCPGeradorS/reports/listas/MAContaCPContabil.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/contas/ContasComposicao.h"

#include <cstring>
#include <map>
#include <vector>

namespace {

using servidores::Servidor;
namespace sv = servidores;

// Every result is kept in hrUltimo; any failure ends the run.
constexpr sv::Passo kAberturaMAContaCPContabil[] = {
    sv::Cria(Servidor::PlanoPatrimonial).Guarda(),       sv::Cria(Servidor::PlanoContabil).Guarda(),
    sv::Cria(Servidor::ItensPlano).Guarda(),             sv::Abre(Servidor::PlanoContabil).Guarda().Para(),
    sv::Prepara(Servidor::PlanoContabil).Guarda().Para(), sv::Abre(Servidor::PlanoPatrimonial).Guarda().Para(),
    sv::Abre(Servidor::ItensPlano).Guarda().Para(),
};

}   // namespace

CMAContaCPContabil::CMAContaCPContabil(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAContaCPContabil::~CMAContaCPContabil() = default;

bool CMAContaCPContabil::Conecta(const std::string& empresa, WORD usuario, LONG secao)
{
    if (empresa.empty())
        return false;
    return m_servidores.Executa(kAberturaMAContaCPContabil, sv::Abertura{empresa, usuario, secao});
}

bool CMAContaCPContabil::Imprime()
{
    if (!m_contexto.pMemorias)
        return false;
    CMemorias& memorias = *m_contexto.pMemorias;
    const DEF_PARAMETROS_DIALOGO& parametros = m_contexto.rParametros;
    const std::string empresa(parametros.sEmpresa, strnlen(parametros.sEmpresa, sizeof parametros.sEmpresa));
    if (!Conecta(empresa, parametros.hUsuario, parametros.nSecao))
        return false;

    m_contexto.nFaixasTitulo = 2;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }

    std::vector<DWORD> ids;
    if (!listas::IdsDoRegistro(*m_servidores.ItensPlano(), ids))
        return false;
    // The items of each chosen account, in the server's order.
    std::map<DWORD, std::vector<RegItemPlano>> porConta;
    for (DWORD id : ids) {
        RegItemPlano item{};
        if ((hrUltimo = m_servidores.ItensPlano()->LeItem(id, &item)) < 0)
            return false;
        if (listas::Escolhido(m_listaContas, item.ContaPatrimonial))
            porConta[item.ContaPatrimonial].push_back(item);
    }
    if ((hrUltimo = m_servidores.ItensPlano()->Fecha()) < 0)
        return false;

    for (const auto& [contaPatrimonial, itens] : porConta) {
        m_impressao.SetGravaPaginas(true);
        RegContaPatrimonial patrimonial{};
        if ((hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(contaPatrimonial, &patrimonial)) < 0)
            return false;
        RegContaPlano conta{};
        if ((hrUltimo = m_servidores.PlanoContabil()->LeConta(patrimonial.IdContaContabil, &conta)) < 0)
            return false;
        memorias.SetConta(&conta);
        m_impressao.ImprimeFaixa(1, true, false, false, 0);
        for (const RegItemPlano& item : itens) {
            RegContaPlano vinculada{};
            if ((hrUltimo = m_servidores.PlanoContabil()->LeConta(item.ContaContabil, &vinculada)) < 0)
                return false;
            memorias.SetConta(&vinculada);
            memorias.SetRegistroLista(&item);
            m_impressao.ImprimeFaixa(2, true, false, false, 0);
        }
    }

    m_impressao.Finaliza();
    return true;
}
