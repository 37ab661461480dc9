#include "ZTCPGeradorS/server/ServicosRoteiro.h"

#include "ZTCPGeradorS/server/MetodoAcesso.h"

namespace {

// ---------------------------------------------------------------------------------------
// The one place where the report road meets the data layer, the company properties and the
// dispatcher. Until CInterfaces, CPropriedades and CMetodoAcesso are built into the server,
// the company/branch component is never reached: ConectaFilial fails and every request
// answers 19899, as it does when the component is down. To wire the real classes, make
// CriaInterfaces return an adapter over a new CInterfaces given the context copy,
// CriaPropriedades one over a new CPropriedades, and ExecutaMetodoAcesso run
// CMetodoAcesso().Executa(hMetodoAcesso, &gerador).
// ---------------------------------------------------------------------------------------

class InterfacesSemComponente final : public IInterfacesRoteiro {
public:
    bool ConectaFilial() override { return false; }
    bool BuscaNomeFilial(TextoFilial&) override { return false; }
    bool BuscaDadosFilial(TextoFilial&) override { return false; }
    void Finaliza() override {}
};

class ServicosSemComponente final : public IServicosRoteiro {
public:
    std::unique_ptr<IInterfacesRoteiro> CriaInterfaces(const DEF_CONTEXTO_RELATORIO&) override
    {
        return std::make_unique<InterfacesSemComponente>();
    }
    std::unique_ptr<IPropriedadesRoteiro> CriaPropriedades() override { return nullptr; }
    std::int32_t ExecutaMetodoAcesso(std::uint16_t hMetodoAcesso, CZTCPGerador& gerador) override
    {
        CMetodoAcesso metodo;
        return metodo.Executa(static_cast<std::int16_t>(hMetodoAcesso), gerador);
    }
};

}   // namespace

std::unique_ptr<IServicosRoteiro> CriaServicosRoteiroPadrao()
{
    return std::make_unique<ServicosSemComponente>();
}
