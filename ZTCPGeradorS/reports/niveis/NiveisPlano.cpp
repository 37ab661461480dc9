/*
 * Keeps the stack of open chart levels in step with the account being listed, and turns small
 * codes into display text. For each account, the closing step must run before the opening one,
 * because opening overwrites nUltimoPai, which the closing test compares with the new account's
 * title. The functions keep no state of their own between calls: the CFilaNiveis passed in carries
 * it.
 */
#include "ZTCPGeradorS/reports/niveis/NiveisPlano.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "platform/win/WinTypes.h"

#include <cstring>
#include <iterator>
#include <set>

namespace planobem {

const char* TextoTipoValor(unsigned codigo)
{
    static constexpr const char* kTextos[] = {"VO", "AD", "LT", "DE", "CE", "VS"};
    return codigo < std::size(kTextos) ? kTextos[codigo] : "";
}

const char* TextoTipoBem(unsigned codigo)
{
    static constexpr const char* kTextos[] = {"Imobilizado", "Não Imobilizado", "Capital"};
    return codigo < std::size(kTextos) ? kTextos[codigo] : "";
}

const char* TextoVinculo(unsigned codigo)
{
    // The blank entry at 6 holds the place that keeps "Incentivado" at code 7.
    static constexpr const char* kTextos[] = {"Sem vínculo", "Hipotecado", "Comodato",  "Alienado",
                                              "Disponível",  "Leasing",    "",          "Incentivado"};
    return codigo < std::size(kTextos) ? kTextos[codigo] : "";
}

void FechaNiveis(CFilaNiveis& fila, CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto,
                 std::int32_t imprime, const ItemConta& conta)
{
    if (fila.nUltimoPai <= 0 || static_cast<DWORD>(fila.nUltimoPai) == conta.IdTitulo)
        return;
    for (;;) {
        // The total comes before the test, so past the guard at least one level is closed. The
        // loop relies on this call to change the top.
        fila.ImprimeTotais(impressao, contexto, 5, imprime);
        const NoNivel* topo = fila.Topo();
        if (!topo) {
            fila.lInsercaoOrdenada = 0;
            return;
        }
        // The account lies under the level now on top when its classification begins with
        // the top's, compared over the top's whole length.
        const std::size_t largura = strnlen(topo->Classificacao, sizeof topo->Classificacao);
        // With "1.02" on top, "1.02.005" stops the closing, while "1.03.001" or the shorter "1"
        // closes another level.
        if (strnlen(conta.Classificacao, sizeof conta.Classificacao) >= largura &&
            std::memcmp(conta.Classificacao, topo->Classificacao, largura) == 0) {
            fila.lInsercaoOrdenada = 1;
            return;
        }
    }
}

NoNivel NoDaConta(const ItemConta& conta, float taxa)
{
    NoNivel no{};
    no.Chave = static_cast<std::int32_t>(conta.Id);
    niveis::CopiaCampo(no.Classificacao, conta.Classificacao, sizeof conta.Classificacao);
    niveis::CopiaCampo(no.Codigo, conta.Codigo, sizeof conta.Codigo);
    niveis::CopiaCampo(no.Descricao, conta.Descricao, sizeof conta.Descricao);
    no.Tipo = 'A';
    no.Taxa = taxa;
    return no;
}

void AbreConta(CFilaNiveis& fila, const ItemConta& conta, float taxa)
{
    fila.Acumula(NoDaConta(conta, taxa));
    fila.nUltimoPai = static_cast<std::int32_t>(conta.IdTitulo);
}

void EmpilhaTitulos(CFilaNiveis& fila, DWORD idTitulo, float taxa, std::int32_t nivel, IPlanoQK* plano,
                    const std::function<void()>& falhou)
{
    if (idTitulo == 0)
        return;
    fila.nNivelLimite = nivel;
    std::set<DWORD> vistos;
    DWORD id = idTitulo;
    // A repeated id ends the walk: parents 7, 4, 7 push 7 and 4 once each, where an unchecked
    // cycle would never finish.
    while (id != 0 && vistos.insert(id).second) {
        RegContaPlano titulo{};
        hrUltimo = plano ? plano->LeConta(id, &titulo) : E_POINTER;
        if (FAILED(hrUltimo) && falhou)
            falhou();
        NoNivel no{};
        no.Chave = static_cast<std::int32_t>(titulo.Id);
        niveis::CopiaCampo(no.Classificacao, titulo.Classificacao, sizeof titulo.Classificacao);
        niveis::CopiaCampo(no.Codigo, titulo.Codigo, sizeof titulo.Codigo);
        niveis::CopiaCampo(no.Descricao, titulo.Descricao, sizeof titulo.Descricao);
        no.Tipo = 'T';
        no.Taxa = taxa;
        fila.Empilha(no);
        // After a failed read that leaves the record zeroed, both ids are 0, so the walk stops
        // here with one blank title pushed.
        if (titulo.IdTitulo == titulo.Id)
            break;
        id = titulo.IdTitulo;
    }
}

}   // namespace planobem
