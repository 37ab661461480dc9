// The products of the suite's product line, by product number 1 to 27. The two-letter
// module code names a product's message file and the registry value that holds a
// company's data folder for it; this system is product 15, "CP".
#pragma once

// Texts are never null: outside 1 to 27 they are empty.
const char* QKGetProductName(int produto);
const char* QKGetProductCode(int produto);
int QKGetProductAltNumber(int produto);   // 0 outside 1 to 27
int QKGetProductYear(int produto);        // 0 outside 1 to 27

// First product whose code / name equals the text without regard to case (Latin-1
// letters included), or whose second number equals `numero`; -1 when none.
int QKFindProductByCode(const char* codigo);
int QKFindProductByName(const char* nome);
int QKFindProductByAltNumber(int numero);

// Module code of products 1 to 22, as the report server asks for it (15 gives "CP"); empty
// outside that range.
const char* CodigoModulo(int produto);

// The product number of this system.
constexpr int kProdutoPatrimonial = 15;
