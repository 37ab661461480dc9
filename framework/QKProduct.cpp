/*
 * Looks products up in one constant table, either from number to field or from field to number. A
 * product's number is its position in the table plus one, so reordering or inserting rows
 * renumbers products. The getters go through ProdutoDe, which turns a number outside the table
 * into an empty text or 0. The finders share one scan, PrimeiroProduto, and differ only in the
 * test they hand it.
 */
#include "framework/QKProduct.h"

#include <array>

namespace {

struct ProdutoQK {
    const char* codigo;
    const char* nome;
    int outroNumero;   // a second number of the product; nothing here interprets it
    int ano;           // nothing here interprets it either
};

// Index = product number - 1.
constexpr std::array<ProdutoQK, 27> kProdutos = {{
    {"DF", "Quarel Empresarial", 3, 1999},
    {"CN", "ZT Contábil", 4, 1999},
    {"ES", "ZT Estoque", 15, 1999},
    {"FN", "ZT Financeiro", 12, 1999},
    {"FT", "ZT Faturamento", 13, 1999},
    {"EF", "ZT Fiscal", 6, 1999},
    {"CM", "ZT Compras", 14, 2000},
    {"OR", "ZT Orçamento", 10, 1999},
    {"GE", "ZT Gestão Empresarial", 11, 2002},
    {"CL", "ZT Clientes", 18, 1999},
    {"CX", "ZT Caixa", 17, 1999},
    {"EC", "ZT Escrituração Contábil", 19, 2003},
    {"AC", "ZT Acompanhamento", 8, 1999},
    {"PN", "ZT Ponto", 7, 1999},
    {"CP", "ZT Patrimonial", 5, 1999},
    {"FP", "ZT Folha de Pagamento", 9, 2002},
    {"LL", "ZT Livros Legais", 0, 1999},
    {"IN", "ZT Inventário", 0, 1999},
    {"EX", "ZT Exportação", 23, 2007},
    {"PP", "ZT Planejamento da Produção", 24, 2008},
    {"GD", "ZT Gestão de Documentos", 25, 2008},
    {"GC", "ZT Gestão Comercial", 26, 2010},
    {"NF", "ZT NF-e", 27, 2012},
    {"CF", "ZT Cupom Fiscal", 28, 2013},
    {"CQ", "ZT Controle de Qualidade", 29, 2013},
    {"RH", "ZT Recursos Humanos", 30, 2002},
    {"CE", "ZT Controle de Estoque", 31, 2013},
}};

// The report server's own codes cover products 1 to 22.
constexpr int kUltimoProdutoDoServidor = 22;

// Null outside the table; otherwise a pointer into static data, valid for the whole run. Number 15
// reads index 14, the row "CP".
const ProdutoQK* ProdutoDe(int numero)
{
    if (numero < 1 || numero > static_cast<int>(kProdutos.size()))
        return nullptr;
    return &kProdutos[static_cast<std::size_t>(numero - 1)];
}

// Upper case of a Latin-1 letter (à..þ to À..Þ, ÷ excepted); other bytes unchanged.
unsigned char Maiuscula(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 'a' + 'A');
    // Lower and upper case lie 0x20 apart here too: 0xE7 (ç) becomes 0xC7 (Ç). 0xFF (ÿ) stays out
    // because Latin-1 has no capital for it.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    return c;
}

// Neither text may be null; the finders test theirs first. The end is checked only after the bytes
// matched, so both texts end together: "CP" against "CPX" fails at the third byte, NUL against
// 'X'.
bool IguaisSemCaixa(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (Maiuscula(static_cast<unsigned char>(*a)) != Maiuscula(static_cast<unsigned char>(*b)))
            return false;
        if (*a == '\0')
            return true;
    }
}

// The lowest product number wins when several rows match: second number 0 stands in rows 17 and
// 18, and the search gives 17.
template <typename Igual>
int PrimeiroProduto(Igual igual)
{
    for (std::size_t i = 0; i < kProdutos.size(); ++i)
        if (igual(kProdutos[i]))
            return static_cast<int>(i) + 1;
    return -1;
}

}   // namespace

const char* QKGetProductName(int produto)
{
    const ProdutoQK* p = ProdutoDe(produto);
    return p ? p->nome : "";
}

const char* QKGetProductCode(int produto)
{
    const ProdutoQK* p = ProdutoDe(produto);
    return p ? p->codigo : "";
}

int QKGetProductAltNumber(int produto)
{
    const ProdutoQK* p = ProdutoDe(produto);
    return p ? p->outroNumero : 0;
}

int QKGetProductYear(int produto)
{
    const ProdutoQK* p = ProdutoDe(produto);
    return p ? p->ano : 0;
}

int QKFindProductByCode(const char* codigo)
{
    if (!codigo)
        return -1;
    return PrimeiroProduto([codigo](const ProdutoQK& p) { return IguaisSemCaixa(p.codigo, codigo); });
}

int QKFindProductByName(const char* nome)
{
    if (!nome)
        return -1;
    return PrimeiroProduto([nome](const ProdutoQK& p) { return IguaisSemCaixa(p.nome, nome); });
}

int QKFindProductByAltNumber(int numero)
{
    return PrimeiroProduto([numero](const ProdutoQK& p) { return p.outroNumero == numero; });
}

const char* CodigoModulo(int produto)
{
    // Narrower than QKGetProductCode: 23 gives an empty text here, but "NF" there.
    return produto >= 1 && produto <= kUltimoProdutoDoServidor ? QKGetProductCode(produto) : "";
}
