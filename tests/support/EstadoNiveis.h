// The tests' view of the level reports' run state: references to what the tests read and set
// of one report between its steps. Each report names its accessor as a friend.
#pragma once

#include "ZTCPGeradorS/reports/niveis/CMAContaBemME.h"
#include "ZTCPGeradorS/reports/niveis/MAPPlanoBemNivel.h"
#include "ZTCPGeradorS/reports/plantas/MAPlantaBemNivel.h"

// Lets a test read and change a report's private state in place: each view class binds reference
// members to the report's own fields and copies none of them. A write through a view is therefore
// what the report's next step sees, and a change the report makes shows in the view at once. The
// views own nothing, so the report must outlive them. The Estado overloads pick the view from the
// report's type.
class EstadoTestePlanoBemNivel {
public:
    explicit EstadoTestePlanoBemNivel(CMAPPlanoBemNivel& r)
        : m_impressao(r.m_impressao),
          m_interfaces(r.m_interfaces),
          m_filaNiveis(r.m_filaNiveis),
          m_txEspecial(r.m_txEspecial),
          m_ordem(r.m_ordem),
          m_filtroBens(r.m_filtroBens),
          m_acumulador(r.m_acumulador),
          m_temMovimento(r.m_temMovimento),
          m_totaisMovimento(r.m_totaisMovimento),
          m_bensDaConta(r.m_bensDaConta),
          m_idContaAtual(r.m_idContaAtual),
          m_contaImpressa(r.m_contaImpressa),
          m_sErro(r.m_sErro),
          m_bemAtual(r.m_bemAtual),
          m_pSpedPisCofins(r.m_pSpedPisCofins),
          m_pCargaBens(r.m_pCargaBens),
          m_pListaMovimentos(r.m_pListaMovimentos)
    {
    }

    CImpressao& m_impressao;
    CInterfaces& m_interfaces;
    CFilaNiveis& m_filaNiveis;
    CTrataTxEspecial& m_txEspecial;
    std::array<WORD, 15>& m_ordem;
    std::array<std::uint64_t, 2>& m_filtroBens;
    std::array<std::int64_t, CMAPPlanoBemNivel::CAMPOS_VALORES>& m_acumulador;
    std::array<std::int32_t, 6>& m_temMovimento;
    std::array<RegTransacao, 6>& m_totaisMovimento;
    qk::platform::VetorGrande<RegBem>& m_bensDaConta;
    DWORD& m_idContaAtual;
    std::int32_t& m_contaImpressa;
    // A reference to the whole array, not a pointer, so sizeof still gives TAM_ERRO and writes can
    // be bounded by it.
    char (&m_sErro)[CMAPPlanoBemNivel::TAM_ERRO];
    RegBem& m_bemAtual;
    // Refers to the report's own pointer: resetting or assigning it here destroys the object the
    // report held, and ownership stays with the report.
    std::unique_ptr<CCPSpedPisCofins>& m_pSpedPisCofins;
    std::unique_ptr<CCargaBens>& m_pCargaBens;
    std::unique_ptr<CListaMovimentos>& m_pListaMovimentos;
};

inline EstadoTestePlanoBemNivel Estado(CMAPPlanoBemNivel& r)
{
    // Returned by value, yet the references inside still name the fields of r, not of a temporary.
    return EstadoTestePlanoBemNivel(r);
}

class EstadoTesteContaBemME {
public:
    explicit EstadoTesteContaBemME(CCMAContaBemME& r)
        : m_interfaces(r.m_interfaces), m_propriedades(r.m_propriedades), m_indices(r.m_indices)
    {
    }

    CInterfaces& m_interfaces;
    RegPropriedades& m_propriedades;
    // The currency index servers: the conversion index's (0) and slots 1 to 5.
    std::array<CConjuntoServidores, CCMAContaBemME::MOEDAS + 1>& m_indices;
};

// Takes a non-const reference, so a const or temporary report does not compile.
inline EstadoTesteContaBemME Estado(CCMAContaBemME& r)
{
    return EstadoTesteContaBemME(r);
}

class EstadoTestePlantaBemNivel {
public:
    explicit EstadoTestePlantaBemNivel(CMAPlantaBemNivel& r) : m_pCargaBens(r.m_pCargaBens), m_servidores(r.m_servidores) {}

    // Moving from this reference leaves the report itself with a null pointer.
    std::unique_ptr<CCargaBens>& m_pCargaBens;
    CConjuntoServidores& m_servidores;   // the properties server
};
