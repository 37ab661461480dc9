// The audit of a company, without its windows: the six servers of the suite it reads, the
// company's properties record, the loaded asset and transaction records, and the services
// every check uses (the conversion index of a day, the tolerance test). The audit dialog owns
// one and shows what it needs; the tests and the benchmark drive it directly.
#pragma once

#include "ZTCPAuditoria/MapBemCompleto.h"
#include "ZTCPAuditoria/MapTransacaoCompleto.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IServidorPropriedades.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"
#include "platform/com/ComPtr.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The default conversion index: 0,8287.
inline constexpr std::int64_t kIndicePadrao = 8287;

class CAuditoria {
public:
    CAuditoria(std::string empresa, WORD usuario, LONG secao);
    ~CAuditoria();
    CAuditoria(const CAuditoria&) = delete;
    CAuditoria& operator=(const CAuditoria&) = delete;

    // Creates and opens the servers in order (properties, asset, currency index, transactions,
    // calculated values, Plano Patrimonial); the first creation or open that fails ends it with
    // false and the servers after it stay uncreated.
    bool CriaInterfaces();
    bool CriaInterfacePropriedades();
    bool CriaInterfaceBens();
    bool CriaInterfaceTransacoes();
    bool CriaInterfaceValores();
    bool CriaInterfaceConta();

    // Reads the properties record and selects its conversion index on the currency index
    // server: true when the index was selected.
    bool SelecionaIndice();

    // The conversion index of a day (16-bit day number); 0,8287 whenever there is none.
    CY BuscaIndiceConversao(WORD dia);
    // True when a and b differ by more than the tolerance, either way.
    static bool ForaDaTolerancia(CY a, CY b, CY tolerancia);

    // Reload the maps from the servers (each empties its map first).
    void CarregaBens();
    void CarregaTransacoes();

    const CMapBemCompleto& MapaBens() const { return bens_; }
    const CMapTransacaoCompleto& MapaTransacoes() const { return transacoes_; }
    // The count the asset server gave at the last load (inactive and duplicate records too).
    DWORD QuantidadeBens() const { return quantidadeBens_; }

    const std::string& Empresa() const { return empresa_; }
    WORD Usuario() const { return usuario_; }
    LONG Secao() const { return secao_; }

    // The servers (null when not created).
    IServidorPropriedades* Propriedades() const { return iPropriedades_.Get(); }
    ITransacoes* Transacoes() const { return iTransacoes_.Get(); }
    IValoresCalculados* Valores() const { return iValores_.Get(); }
    IPlanoPatrimonial* Conta() const { return iConta_.Get(); }

    bool TemPropriedades() const { return static_cast<bool>(iPropriedades_); }
    bool TemBens() const { return static_cast<bool>(iBens_); }
    bool TemIndices() const { return static_cast<bool>(iIndices_); }
    bool TemTransacoes() const { return static_cast<bool>(iTransacoes_); }
    bool TemValores() const { return static_cast<bool>(iValores_); }
    bool TemConta() const { return static_cast<bool>(iConta_); }

protected:
    // The properties record: 1032 bytes (the server writes 1030); +146 the index's name,
    // +1014 a 16-bit flag (non-zero: always the default index).
    std::array<BYTE, 1032> propriedades_{};

    std::string empresa_;
    WORD usuario_;
    LONG secao_;

    qk::com::ComPtr<IBens> iBens_;
    qk::com::ComPtr<IServidorPropriedades> iPropriedades_;
    qk::com::ComPtr<IIndicesMoeda> iIndices_;
    qk::com::ComPtr<ITransacoes> iTransacoes_;
    qk::com::ComPtr<IValoresCalculados> iValores_;
    qk::com::ComPtr<IPlanoPatrimonial> iConta_;

    CMapBemCompleto bens_;
    CMapTransacaoCompleto transacoes_;
    DWORD quantidadeBens_ = 0;

private:
    // The sort keys of the loads: an asset code made comparable with memcmp, a transaction's
    // place in its list; each with its record's position in what the server gave.
    struct ChaveBem {
        std::array<char, 24> codigo;
        std::uint32_t posicao;
    };
    struct ChaveTransacao {
        DWORD idBem;
        DWORD sequencia;
        WORD data;
        std::uint32_t posicao;
    };
    // The loads' working buffers, kept from one load to the next: memory the process already
    // holds is refilled at the speed of a copy, while fresh pages cost far more than the
    // records' copy itself (a hundred megabytes for a hundred thousand assets).
    std::vector<RegBemCompleto> listaBens_;
    std::vector<ChaveBem> chavesBens_;
    std::vector<ChaveTransacao> chavesTransacoes_;
    std::vector<std::uint32_t> ordem_;
};
