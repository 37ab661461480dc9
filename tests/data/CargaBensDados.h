// The company of the asset loader's tests: the data layer's company (EmpresaDados) with a
// properties record, and helpers that add assets and transactions and run one load.
#pragma once

#include "tests/data/EmpresaDados.h"

#include "ZTCPGeradorS/data/CargaBens.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Records.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qk::test {

inline WORD Dia(int d, int m, int a)
{
    return DmaDeDiaMesAno(d, m, a);
}

inline WORD Mes(int m, int a)
{
    return MaDeMesAno(m, a);
}

// The flag word of a transaction of kind `tipo`.
constexpr DWORD Flags(DWORD tipo, bool ativa, DWORD partes = 0)
{
    return (tipo << 1) | (ativa ? 1u : 0u) | partes;
}

class CargaBensDados : public EmpresaDados {
public:
    // What one load gave.
    struct Resultado {
        bool conectou = false;
        bool ok = false;
        int erro = 0;
        std::string mensagem;
        std::vector<RegBemCompleto> bens;
        std::vector<std::string> codigos;
    };

    CargaBensDados();

    using EmpresaDados::GravaFiliaisDoUsuario;
    using EmpresaDados::Prepara;

    // An active asset of branch 1, account 1, managerial account 2, species 101, plant and
    // location 1, history 1, acquired (and every date of it) on 1 March 2020, no PIS/COFINS
    // credit; `campos` replace or add columns (SQL expressions).
    void Bem(DWORD id, const std::string& codigo, const std::map<std::string, std::string>& campos = {});
    // A transaction of the asset: the branch and account before it, and from the branch the
    // managerial account, plant and location before it (branch + 3); `quantidade` is what a
    // split takes off.
    void Transacao(DWORD id, DWORD bem, WORD dia, DWORD flags, WORD filial = 0, DWORD conta = 0,
                   double quantidade = 0);

    // Conecta with the fixture's parameters, search and mask; SetDataCalculo(DT_CALCULO);
    // SetOpcao; the id lists.
    bool Prepara(CCargaBens& carga, int* erro = nullptr);
    // A new loader through the whole load, its records handed out with CopiaBens.
    Resultado Carrega();

    DCP_REL_PARAMETROS parametros_{};
    RegPesquisaBens pesquisa_{};
    std::array<std::uint64_t, 2> mascara_{};     // used when not all zero
    std::map<BYTE, std::vector<DWORD>> listas_;
    BYTE opcao_ = 0;
    // Called on the loader before its load (to lend it interfaces).
    std::function<void(CCargaBens&)> ajustaCarga_;
};

}   // namespace qk::test
