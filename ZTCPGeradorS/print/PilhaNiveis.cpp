/*
 * Prints the total lines of the level stacks and hands a node's totals to the print memory.
 * ImprimeTotal first lets RiscaRestoPagina cross out a page with too few lines left, then prints
 * the band. PassaTotaisBem, VariavelDoTotal and NomesTotaisBem share one numbering, the index in
 * the node's Totais, so a place changed in one has to change in the others.
 */
#include "ZTCPGeradorS/print/PilhaNiveis.h"

#include "idl/suite/RegistrosBem.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/Memorias.h"

namespace niveis {

// Counts separators without looking at the text between them: "1.02.003-4" has three and is level
// 4, and an empty text is level 1.
std::int32_t Nivel(const char* classificacao)
{
    std::int32_t nivel = 1;
    for (const char* p = classificacao; p && *p; ++p)
        if (*p == '.' || *p == '-' || *p == '/')
            ++nivel;
    return nivel;
}

bool NivelPermitido(std::int32_t limite, const char* classificacao)
{
    // With limit 2, "1.01" passes and "1.01.001", level 3, does not.
    return limite == 99 || limite == 0 || Nivel(classificacao) <= limite;
}

void RiscaRestoPagina(CImpressao& impressao, CMemorias& memorias, std::int32_t linhasTotal)
{
    const auto& contexto = impressao.Contexto();
    const std::int32_t paginas = contexto.nLinhasPagina;
    const std::int32_t colunas = contexto.nColunas;
    if (impressao.ProximaLinha() + linhasTotal <= paginas - impressao.AlturaRodape())
        return;
    // The fill text is written only inside its 512 characters: PreencheTexto keeps every
    // position within the field whatever c and the page width are.
    constexpr auto W1 = &AreaTrabalho::W1;
    const auto rodape = static_cast<std::uint16_t>(impressao.UltimaLinhaFaixa(100));
    memorias.PreencheTexto(W1, 0, 290, ' ');
    memorias.PreencheTexto(W1, 264, 1, '\n');
    const std::int32_t n = paginas - impressao.ProximaLinha() - rodape - 2;
    if (n <= 0)
        return;
    // Centres the diagonal: with 80 columns and n = 10, c is 35, so the first bar fills places
    // 0-34, the stars run from 35 to 45 and the last bar starts at 46. When n exceeds the columns
    // c can be negative, hence the tests on it below.
    std::int32_t c = (colunas - n) / 2;
    memorias.PreencheTexto(W1, 0, c, '*');
    impressao.ImprimeFaixa(6);
    for (std::int32_t i = 0; i <= n; ++i) {
        ++c;
        memorias.PreencheTexto(W1, 0, 260, ' ');
        if (c >= 1)
            memorias.PreencheTexto(W1, c - 1, 1, '*');
        impressao.ImprimeFaixa(6);
    }
    memorias.PreencheTexto(W1, 0, 260, ' ');
    memorias.PreencheTexto(W1, std::max(c, 0), colunas, '*');
    impressao.ImprimeFaixa(6);
}

void ImprimeFaixaNivel(CImpressao& impressao, std::int32_t faixa)
{
    impressao.ImprimeFaixa(faixa, true, false, false, 0);
}

void ImprimeTotal(CImpressao& impressao, CMemorias& memorias, std::int32_t faixa, std::int32_t linhasTotal)
{
    RiscaRestoPagina(impressao, memorias, linhasTotal);
    ImprimeFaixaNivel(impressao, faixa);
}

void PassaContaTotal(CMemorias& memorias, const RegContaPlano& conta, std::int32_t tipoPlano)
{
    memorias.SetTexto(&AreaTrabalho::W4, tipoPlano == 1 ? "*** Total da Conta " : "*** Total do Gerencial ");
    memorias.SetConta(&conta);
}

void PassaTotaisBem(CMemorias& memorias, const std::int64_t* totais, std::size_t quantidade)
{
    constexpr std::size_t kValor = sizeof(std::int64_t);
    // Zeroed first, so bytes 40-47 between the first two blocks, and the later places when there
    // are fewer than 45 totals, stay 0.
    unsigned char valores[576]{};
    std::memcpy(valores, totais, 5 * kValor);            // 1070-1074
    std::memcpy(valores + 48, totais + 5, 9 * kValor);   // 1075-1083
    if (quantidade >= 45) {
        std::memcpy(valores + 232, totais + 28, 10 * kValor);   // the ten values 1851-1860
        std::memcpy(valores + 336, totais + 38, 7 * kValor);    // 2124 ... 2121
    }
    memorias.SetRegistro576(valores);
    RegBem bem{};
    // Read whatever `quantidade` says, so the caller's array needs at least 22 totals.
    std::memcpy(bem.ValoresProprios, totais + 14, 8 * kValor);
    memorias.SetBem(&bem);
}

// The variables PassaTotaisBem shows the totals as; 0 for those only carried.
std::int32_t VariavelDoTotal(std::size_t indice)
{
    constexpr std::int32_t kCreditos[7] = {2124, 2125, 2122, 2123, 2126, 2127, 2121};
    // The index is zero-based: 13 gives 1083, 28 gives 1851, 38 gives 2124, and 14 to 27 fall
    // through to 0.
    if (indice < 14)
        return static_cast<std::int32_t>(1070 + indice);
    if (indice >= 28 && indice < 38)
        return static_cast<std::int32_t>(1851 + (indice - 28));
    if (indice >= 38 && indice < 45)
        return kCreditos[indice - 38];
    return 0;
}

std::vector<std::string> NomesTotaisBem(const CImpressao& impressao, std::size_t quantidade)
{
    std::vector<std::string> nomes(quantidade);
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        const std::int32_t variavel = VariavelDoTotal(i);
        // An empty name makes Pilha fall back to the position, so index 14 is reported as "total
        // 15".
        if (variavel == 0)
            continue;
        nomes[i] = impressao.TituloDoCodigo(variavel);
        if (nomes[i].empty())
            nomes[i] = "variável " + std::to_string(variavel);
    }
    return nomes;
}

}   // namespace niveis
