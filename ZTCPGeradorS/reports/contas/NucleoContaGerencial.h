// What the managerial-account reports (CMAContaGerencial: the managerial accounts within each
// account; CMAGerencialConta: the accounts within each managerial account) share: their run
// state, their servers, the start of the run and its end.
#pragma once

#include "ZTCPGeradorS/data/CustomArqCalculo.h"
#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/data/SomaConta.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/ContasComposicao.h"
#include "idl/suite/RegistrosCalculo.h"

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CNucleoContaGerencial {
protected:
    // `fonte`: the report's source name for the trace hook.
    explicit CNucleoContaGerencial(const char* fonte) : m_fonte(fonte) {}

    // The properties record (read and not used), the data layer's servers (`iniciaSelecao`:
    // then the asset selection starts), the output, the report's own servers; then the
    // account lists the request left empty. False at the first step that fails.
    bool Inicia(EntradaContaGerencial& entrada, bool iniciaSelecao);
    // The final band, the end of the output and the servers let go.
    void Termina();
    void LiberaServidores();
    // Reads the period's transfers into m_transferencias and keeps them also by month.
    void CarregaTransferencias(WORD primeiro, WORD ultimo);
    // The period's transfers whose date falls in the month, in their order of the period.
    std::span<const RegTransacao> TransferenciasDoMes(WORD mes) const;

    RegPropriedades m_propriedades{};
    ConsultaCalculo m_consulta{};
    std::vector<WORD> m_filiais;
    std::vector<DWORD> m_ids1;
    std::vector<DWORD> m_ids2;
    CInterfaces m_interfaces;
    CImpressao m_impressao;
    std::string m_empresa;
    contas::ServidoresContaGerencial m_servidores;
    CCustomArqCalculo m_arquivo;
    CSomaConta m_soma;
    WORD m_mes = 0;
    ContagensPeriodo m_contagens{};
    qk::platform::VetorGrande<RegTransacao> m_transferencias;
    // The same, stably ordered by month (m_transferencias itself when the period's transfers
    // come in the order of their months, as they mostly do: a record is 526 bytes and a
    // million assets have hundreds of thousands of transfers), and where each month's run
    // starts and ends: the line sums go over one month's transfers at a time.
    qk::platform::VetorGrande<RegTransacao> m_transferenciasOrdenadas;
    std::span<const RegTransacao> m_transferenciasPorMes;
    std::map<WORD, std::pair<std::size_t, std::size_t>> m_mesesTransferencias;

private:
    const char* m_fonte;
};
