// What the report road (CZTCPGerador::ImprimirRelatorio) uses of the classes around it: the
// data layer of the request (CInterfaces), the company properties (CPropriedades) and the
// dispatcher (CMetodoAcesso). The road reaches them only through these interfaces, so the
// request object can run against the real classes or against a stand-in.
#pragma once

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "idl/suite/IQKCN_Filial.h"

#include <cstdint>
#include <memory>
#include <span>

class CZTCPGerador;
class IObservadorDespacho;

// The branch name and branch text that the data layer fills: 260 bytes, NUL-ended.
inline constexpr std::size_t TAM_TEXTO_FILIAL = 260;
using TextoFilial = char[TAM_TEXTO_FILIAL];

// The data layer of one request (CInterfaces). Destroying it releases whatever it still
// holds, whether Finaliza was called or not.
class IInterfacesRoteiro {
public:
    virtual ~IInterfacesRoteiro() = default;
    // Creates the company/branch component QKCN_Filial and opens it with the company, user
    // and section of the context the object was given. False when it cannot be reached.
    virtual bool ConectaFilial() = 0;
    // After a ConectaFilial that failed: whether the component was there but the company's
    // data were locked by another process (its open answered RESULTADO_DADOS_OCUPADOS).
    virtual bool DadosOcupados() const = 0;
    // The name of the first branch the user may see; false leaves the text untouched.
    virtual bool BuscaNomeFilial(TextoFilial& sNome) = 0;
    // The second text of that branch and its complementary data (which the road stores into
    // CMemorias); false leaves both untouched.
    virtual bool BuscaDadosFilial(TextoFilial& sTexto, DadosComplementaresFilial& dados) = 0;
    // Releases every server and lookup table.
    virtual void Finaliza() = 0;
};

// The company properties (CPropriedades). Destroying it releases whatever it still holds.
class IPropriedadesRoteiro {
public:
    virtual ~IPropriedadesRoteiro() = default;
    virtual bool AbreFilial(const char* sEmpresa, std::uint16_t hUsuario, std::int32_t nSecao,
                            bool lLePropriedades) = 0;
    // Opens the company and reads its record (RegistroEmpresa); lLibera: the component is
    // released when done.
    virtual bool AbreEmpresa(const char* sEmpresa, std::uint16_t hUsuario, std::int32_t nSecao, bool lLibera) = 0;
    // The company record (4818 bytes) as the last AbreEmpresa read it.
    virtual std::span<const std::uint8_t, CMemorias::TAM_EMPRESA> RegistroEmpresa() const = 0;
    virtual void Finaliza() = 0;
};

// Makes the objects of one request and runs its report.
class IServicosRoteiro {
public:
    virtual ~IServicosRoteiro() = default;
    // A data layer holding a by-value copy of the request context. Null when it cannot be
    // made (the road then answers as for an unreachable component).
    virtual std::unique_ptr<IInterfacesRoteiro> CriaInterfaces(const DEF_CONTEXTO_RELATORIO& contexto) = 0;
    // A properties object; null when it cannot be made (no branch texts are stored).
    virtual std::unique_ptr<IPropriedadesRoteiro> CriaPropriedades() = 0;
    // The dispatcher's whole life: construct a CMetodoAcesso, Executa(hMetodoAcesso,
    // gerador), delete it. The result is the printed flag (1 printed, 0 not).
    virtual std::int32_t ExecutaMetodoAcesso(std::uint16_t hMetodoAcesso, CZTCPGerador& gerador) = 0;
};

// The services of a request object that was given no others (ServicosRoteiro.cpp); the
// dispatcher they make shows its reports to `observador` when one is given.
std::unique_ptr<IServicosRoteiro> CriaServicosRoteiroPadrao(IObservadorDespacho* observador = nullptr);
