/*
 * Turns the client's request record into the in-memory one that the report classes and the data
 * layer point to. Numbers and flags go across by plain assignment, without range checks; text
 * arrays go through a local template that bounds each copy by the field's width. The two records
 * differ in their set of fields, so the copy goes by name and a block copy of the whole record
 * would not line up.
 */
#include "ZTCPGeradorS/print/ParametrosInterno.h"

#include "platform/win/Records.h"

#include <cstddef>
#include <iterator>

namespace {

// A text field into the field of the same width: up to its NUL, never past the field.
template <std::size_t N, typename Destino, typename Origem>
void CopiaTexto(Destino (&destino)[N], const Origem (&origem)[N])
{
    // Both arrays share N, so fields of different widths fail to compile. This check adds that
    // elements are one byte wide, which lets the casts below treat uint8_t and char fields alike
    // and makes N a byte count.
    static_assert(sizeof(Destino) == 1 && sizeof(Origem) == 1);
    qk::CopyFixedText(reinterpret_cast<char*>(destino), N, reinterpret_cast<const char*>(origem));
}

}   // namespace

DCP_REL_PARAMETROS_INTERNO ConverteParametrosInterno(const DCP_REL_PARAMETROS& origem)
{
    // Every member starts at zero, so a field added to the struct but not assigned below compiles
    // and silently stays 0.
    DCP_REL_PARAMETROS_INTERNO destino{};
    destino.BEM_INI = origem.BEM_INI;
    destino.BEM_FIM = origem.BEM_FIM;
    destino.ESP_INI = origem.ESP_INI;
    destino.ESP_FIM = origem.ESP_FIM;
    destino.DT_CALCULO = origem.DT_CALCULO;
    destino.datfim = origem.datfim;
    destino.datini = origem.datini;
    destino.datfimt = origem.datfimt;
    destino.datinit = origem.datinit;
    destino.ordem_quebra = origem.ordem_quebra;
    destino.imp_toda_desc = origem.imp_toda_desc;
    destino.imprime_bem = origem.imprime_bem;
    destino.totcon = origem.totcon;
    destino.aprtot = origem.aprtot;
    destino.calcul = origem.calcul;
    destino.valori = origem.valori;
    destino.decret = origem.decret;
    destino.lautec = origem.lautec;
    destino.coresp = origem.coresp;
    destino.adicao = origem.adicao;
    destino.reldat = origem.reldat;
    destino.bemvto = origem.bemvto;
    destino.bemvpa = origem.bemvpa;
    destino.bembto = origem.bembto;
    destino.bembpa = origem.bembpa;
    destino.bemtra = origem.bemtra;
    destino.bemdes = origem.bemdes;
    destino.bemagl = origem.bemagl;
    destino.bensdrep = origem.bensdrep;
    destino.tipcab = origem.tipcab;
    destino.bvalorAquis = origem.bvalorAquis;
    destino.credito = origem.credito;
    destino.debito = origem.debito;
    destino.MOCorrente = origem.MOCorrente;
    // With 400 bytes, a text that fills the field without a NUL keeps its first 399 characters.
    CopiaTexto(destino.conteudo, origem.conteudo);
    CopiaTexto(destino.cabeca, origem.cabeca);
    destino.dcalde = origem.dcalde;
    destino.dcalat = origem.dcalat;
    destino.listar_codigo_conta = origem.listar_codigo_conta;
    destino.listar_classificacao_conta = origem.listar_classificacao_conta;
    destino.forma_de_apresentacao = origem.forma_de_apresentacao;
    destino.m_shUsuario = origem.m_shUsuario;
    destino.m_NumeroSecao = origem.m_NumeroSecao;
    destino.pesquisa = origem.pesquisa;
    destino.composicao_conta = origem.composicao_conta;
    // A double despite its prefix, so it is assigned as a number and not copied as text.
    destino.sUFIR = origem.sUFIR;
    // Built-in arrays cannot be assigned whole. The bound is the destination's 12 entries, so the
    // source needs at least as many.
    for (std::size_t i = 0; i < std::size(destino.mParam_Sort); ++i)
        destino.mParam_Sort[i] = origem.mParam_Sort[i];
    destino.trans_saida = origem.trans_saida;
    destino.trans_entrada = origem.trans_entrada;
    destino.Nivel = origem.Nivel;
    destino.iNivelG = origem.iNivelG;
    destino.BensAtivos = origem.BensAtivos;
    CopiaTexto(destino.moeda1, origem.moeda1);
    CopiaTexto(destino.moeda2, origem.moeda2);
    CopiaTexto(destino.moeda3, origem.moeda3);
    CopiaTexto(destino.moeda4, origem.moeda4);
    CopiaTexto(destino.moeda5, origem.moeda5);
    destino.iQtdMoedas = origem.iQtdMoedas;
    destino.Agrupa = origem.Agrupa;
    destino.uFiltro = origem.uFiltro;
    // Room for 14 characters and the NUL.
    CopiaTexto(destino.ArqInventario, origem.ArqInventario);
    destino.tipoTransferencia = origem.tipoTransferencia;
    destino.TipoFilial = origem.TipoFilial;
    destino.TipoEmissao = origem.TipoEmissao;
    destino.Filial = origem.Filial;
    destino.cQuebrarBensPorFilial = origem.cQuebrarBensPorFilial;
    CopiaTexto(destino.sNomeArqCtbzcao, origem.sNomeArqCtbzcao);
    // The record holds no pointers, so the result does not depend on origem's lifetime.
    return destino;
}
