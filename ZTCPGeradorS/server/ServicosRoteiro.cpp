/*
 * Binds the report road to the real classes. The factory at the end returns one service object,
 * which makes a new data adapter and a new properties adapter on each call and runs a new
 * dispatcher for each report. The road connects the branch, opens the company, copies the texts
 * and finalizes both adapters before it calls the dispatcher. Each adapter holds its wrapped
 * object by value, so the two share no state and end separately.
 */
#include "ZTCPGeradorS/server/ServicosRoteiro.h"

#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/server/MetodoAcesso.h"
#include "ZTCPGeradorS/server/Propriedades.h"

namespace {

// The one place where the report road meets the data layer, the company properties and the
// dispatcher: thin adapters over CInterfaces and CPropriedades, and CMetodoAcesso.

class InterfacesDaFilial final : public IInterfacesRoteiro {
public:
    explicit InterfacesDaFilial(const DEF_CONTEXTO_RELATORIO& contexto) { m_interfaces.SetContexto(contexto); }
    bool ConectaFilial() override { return m_interfaces.ConectaFilial(); }
    bool DadosOcupados() const override
    {
        // Asked after a failed ConectaFilial: true makes the road answer with the busy text
        // instead of RESULTADO_FILIAL_INACESSIVEL.
        return m_interfaces.ResultadoAberturaFilial() == RESULTADO_DADOS_OCUPADOS;
    }
    // The parameter is a reference to an array, so sizeof gives the full 260 bytes, not a
    // pointer's size.
    bool BuscaNomeFilial(TextoFilial& sNome) override { return m_interfaces.BuscaNomeFilial(sNome, sizeof sNome); }
    bool BuscaDadosFilial(TextoFilial& sTexto, DadosComplementaresFilial& dados) override
    {
        if (!m_interfaces.BuscaDadosFilial(sTexto, sizeof sTexto))
            return false;
        // Copied only after the fetch succeeded, so a failure leaves dados as the caller had it.
        dados = m_interfaces.DadosFilial();
        return true;
    }
    void Finaliza() override { m_interfaces.Finaliza(); }

private:
    CInterfaces m_interfaces;
};

class PropriedadesDaEmpresa final : public IPropriedadesRoteiro {
public:
    bool AbreFilial(const char* sEmpresa, std::uint16_t hUsuario, std::int32_t nSecao, bool lLePropriedades) override
    {
        return m_propriedades.AbreFilial(sEmpresa, hUsuario, nSecao, lLePropriedades ? TRUE : FALSE);
    }
    bool AbreEmpresa(const char* sEmpresa, std::uint16_t hUsuario, std::int32_t nSecao, bool lLibera) override
    {
        return m_propriedades.AbreEmpresa(sEmpresa, hUsuario, nSecao, lLibera ? TRUE : FALSE);
    }
    std::span<const std::uint8_t, CMemorias::TAM_EMPRESA> RegistroEmpresa() const override
    {
        static_assert(sizeof(RegEmpresa) == CMemorias::TAM_EMPRESA);
        // A view into m_propriedades, not a copy: it must not be used after this adapter is
        // destroyed.
        return std::span<const std::uint8_t, CMemorias::TAM_EMPRESA>(
            reinterpret_cast<const std::uint8_t*>(&m_propriedades.Empresa()), CMemorias::TAM_EMPRESA);
    }
    void Finaliza() override { m_propriedades.Finaliza(); }

private:
    CPropriedades m_propriedades;
};

class ServicosDoServidor final : public IServicosRoteiro {
public:
    explicit ServicosDoServidor(IObservadorDespacho* observador) : m_observador(observador) {}

    std::unique_ptr<IInterfacesRoteiro> CriaInterfaces(const DEF_CONTEXTO_RELATORIO& contexto) override
    {
        return std::make_unique<InterfacesDaFilial>(contexto);
    }
    std::unique_ptr<IPropriedadesRoteiro> CriaPropriedades() override { return std::make_unique<PropriedadesDaEmpresa>(); }
    std::int32_t ExecutaMetodoAcesso(std::uint16_t hMetodoAcesso, CZTCPGerador& gerador) override
    {
        CMetodoAcesso metodo(m_observador);
        // The cast keeps the 16 bits but makes values from 32768 up negative: 65535 arrives as -1.
        return metodo.Executa(static_cast<std::int16_t>(hMetodoAcesso), gerador);
    }

private:
    // Not owned, and may be null; when given, it must outlive this object.
    IObservadorDespacho* m_observador;
};

}   // namespace

std::unique_ptr<IServicosRoteiro> CriaServicosRoteiroPadrao(IObservadorDespacho* observador)
{
    return std::make_unique<ServicosDoServidor>(observador);
}
