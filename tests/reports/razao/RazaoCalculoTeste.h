// What the computation tests of the three ledgers share: one month (March 2024), summary inputs
// that each carry a value of their own, a calculation record, movements of the month and a
// ledger object over the asset server's stand-in.
#pragma once

#include "EmpresaTeste.h"
#include "ZTCPGeradorS/reports/RazaoComum.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IBens.h"
#include "idl/suite/RegistrosBem.h"

#include <cstdint>
#include <string>

namespace qk::test::razaocalculo {

inline const WORD kMar = MaDeMesAno(3, 2024);

inline WORD Dia(int dia)
{
    return DmaDeDiaMesAno(dia, 3, 2024);
}

// Every input a value of its own: group x, field f (0 A, 1 D, 2 + i Mi); cell at offset o of
// the calculation record; entry amount k.
inline std::int64_t G(int x, int f)
{
    return (x + 1) * 1'000'000LL + (f + 1) * 1'000LL;
}
inline std::int64_t A(int x) { return G(x, 0); }
inline std::int64_t D(int x) { return G(x, 1); }
inline std::int64_t M(int x, int i) { return G(x, 2 + i); }
inline std::int64_t C(int offset) { return 900'000'000LL + offset * 7; }
inline std::int64_t E(int k) { return 50'000'000LL + k * 13; }
// S: groups 2 to 5; P: groups 4 and 5; field f, or Mi.
inline std::int64_t S(int f) { return G(2, f) + G(3, f) + G(4, f) + G(5, f); }
inline std::int64_t P(int f) { return G(4, f) + G(5, f); }
inline std::int64_t SM(int i) { return S(2 + i); }
inline std::int64_t PM(int i) { return P(2 + i); }

// The month's calculation record: value k at offset 58 + 8k.
inline RegCalculoMensal Calculo()
{
    RegCalculoMensal c{};
    c.Mes = kMar;
    for (int k = 0; k < 14; ++k)
        c.Valores[k].int64 = C(58 + 8 * k);
    return c;
}

// BD, DA and the DA without a calculation record as the managerial ledger and the account
// summary compute them.
inline razao::Tripla BD()
{
    return {SM(5) + SM(7), SM(6) + SM(8), SM(10) + SM(11)};
}
inline razao::Tripla DA()
{
    const razao::Tripla bd = BD();
    return {C(114) - bd[0] + PM(5) + PM(7), C(122) - bd[1] + PM(6) + PM(8), C(154) - bd[2] + PM(10) + PM(11)};
}
inline razao::Tripla DASem()
{
    const razao::Tripla bd = BD();
    return {bd[0] + PM(5) + PM(7), bd[1] + PM(6) + PM(8), bd[2] + PM(10) + PM(11)};
}

// A movement of the month: kind `tipo`, attribute bits `bits`, from and to a branch and an
// account of the asset chart (the accounting ledger and the account summary).
inline RegTransacao Transacao(DWORD bem, int dia, unsigned tipo, DWORD bits, WORD filialOrigem, DWORD contaOrigem,
                              WORD filialDestino = 0, DWORD contaDestino = 0)
{
    RegTransacao t{};
    t.Data = Dia(dia);
    t.Atributos = 1 | (tipo << 1) | bits;
    t.IdBem = bem;
    t.FilialOrigem = filialOrigem;
    t.ContaPatrimonialOrigem = contaOrigem;
    t.FilialDestino = filialDestino;
    t.ContaPatrimonialDestino = contaDestino;
    t.Montantes[0].int64 = 3240000;      // A of transfers and splits (324)
    t.Montantes[1].int64 = 3320000;      // D (332)
    for (int i = 0; i < 12; ++i)
        t.Valores[i].int64 = 10000 * (i + 1);   // M0 .. M11
    t.Valores[12].int64 = 4600000;       // A of write-offs and sales (460)
    return t;
}

// The same between accounts of the managerial chart (the managerial ledger).
inline RegTransacao TransacaoGerencial(DWORD bem, int dia, unsigned tipo, DWORD bits, WORD filialOrigem,
                                       DWORD contaOrigem, WORD filialDestino = 0, DWORD contaDestino = 0)
{
    RegTransacao t = Transacao(bem, dia, tipo, bits, filialOrigem, 0, filialDestino, 0);
    t.ContaGerencialOrigem = contaOrigem;
    t.ContaGerencialDestino = contaDestino;
    return t;
}

// An entry of the month of value base `base` into a branch and an asset-chart account.
inline RegEntradaBem Entrada(int dia, DWORD conta, WORD filial, unsigned base, DWORD atributos = 0)
{
    RegEntradaBem e{};
    e.Data = Dia(dia);
    e.Tipo = static_cast<WORD>(base << 8);
    e.Filial = filial;
    e.ContaPatrimonial = conta;
    e.Atributos = atributos;
    for (int k = 0; k < 4; ++k)
        e.Valores[k].int64 = 10000 * (k + 1);
    return e;
}

// The same into a managerial account.
inline RegEntradaBem EntradaGerencial(int dia, DWORD conta, WORD filial, unsigned base)
{
    RegEntradaBem e = Entrada(dia, 0, filial, base);
    e.ContaGerencial = conta;
    return e;
}

// A ledger of the month over the assets `bens` (an INSERT into RegBem), branches 1 and 2
// selected, value base VO alone.
template <class Razao>
class MesDoRazao : public EmpresaTeste {
protected:
    explicit MesDoRazao(const std::string& bens)
    {
        Sql(bens);
        constexpr servidores::Passo kBens[] = {servidores::Cria(servidores::Servidor::Bens),
                                               servidores::Abre(servidores::Servidor::Bens)};
        EXPECT_TRUE(r_.Estado().m_servidores.Executa(kBens, servidores::Abertura{kEmpresa, 1, 0}));
        r_.Estado().m_filiais.Inclui(1);
        r_.Estado().m_filiais.Inclui(2);
        r_.Estado().m_tiposValor = {1, 0, 0, 0, 0, 0};
        r_.Estado().m_mes = kMar;
    }

    void Calcula(DWORD conta)
    {
        r_.LimpaListas();
        r_.ZeraAcumuladores();
        r_.CalculaMes(conta);
    }

    std::size_t Linhas(razao::Lista lista) const { return r_.Estado().m_listas[lista].size(); }

    Razao r_;
};

}   // namespace qk::test::razaocalculo
