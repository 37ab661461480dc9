#include "tests/data/EmpresaDados.h"

#include "platform/win/Records.h"

#include <cstring>

namespace qk::test {

EmpresaDados::EmpresaDados()
{
    Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES "
        "(1, 1, 'Matriz São Paulo'), (2, 2, 'Filial Campinas'), (3, 30, 'Filial Santos')");
    Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial, TextoFilial) VALUES "
        "(1, 1, 'Matriz - Av. Paulista'), (2, 2, 'Campinas - Centro')");
    Sql("INSERT INTO DadosComplementaresFilial (Filial, Var863) VALUES (1, 'Inscrição 123.456'), (2, 'Inscrição 789')");
    Sql("INSERT INTO RegSelecaoEmpresa (ArquivoPropriedades) VALUES (1)");

    // Asset chart: each account linked to an account of the accounting chart 'C'.
    Sql("INSERT INTO RegContaPatrimonial (IdConta, IdContaContabil, Taxa1) VALUES (1, 11, 10), (2, 12, 20), (3, 13, 4)");
    Sql("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) VALUES "
        "('C', 10, 10, '1.2', 'IMO', 'Imobilizado', 'T'), "
        "('C', 11, 10, '1.2.03', 'MOV', 'Móveis e utensílios', 'A'), "
        "('C', 12, 10, '1.2.01', 'MAQ', 'Máquinas', 'S'), "
        "('C', 13, 10, '1.2.02', 'TER', 'Terrenos', 'T')");
    // Managerial chart 'G', ids 1 to 4: a title, two analytic accounts (4 is its own title,
    // and shares its classification with the title 1) and a synthetic one.
    Sql("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) VALUES "
        "('G', 1, 1, '3.1', 'ADM', 'Administração', 'T'), "
        "('G', 2, 1, '3.1.01', 'VEN', 'Vendas', 'A'), "
        "('G', 3, 1, '3.1.02', 'FAB', 'Fábrica', 'S'), "
        "('G', 4, 4, '3.1', 'DIR', 'Diretoria', 'A')");

    // Plants (Tipo 0) and locations (Tipo 1), inserted out of code order.
    Sql("INSERT INTO ItemPlantaLocal (Numero, Codigo, CodigoProprio, Tipo, Descricao, IdRequerente, IdLocalizacao, Id) "
        "VALUES "
        "(1, 'P.02', 'PP2', 0, 'Fábrica', 7, 5, 1), "
        "(2, 'p.01', 'PP1', 0, 'Escritório', 8, 6, 2), "
        "(1, 'L.B', 'LB', 1, 'Depósito', 8, 0, 1), "
        "(2, 'l.a', 'LA', 1, 'Almoxarifado', 7, 0, 2)");
    Sql("INSERT INTO RegRequerente (IdRequerente, Var1353, Var1357, Var1354) VALUES "
        "(7, 'Ana Souza', 'Compras', 'ana@demo'), (8, 'Bruno Lima', 'Fábrica', 'bruno@demo')");

    Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) VALUES "
        "(101, '0101', '01.01', 'Móveis e utensílios'), (104, '0104', '01.04', 'Equipamentos de informática')");
}

DEF_CONTEXTO_RELATORIO EmpresaDados::Contexto(const char* empresa)
{
    DEF_CONTEXTO_RELATORIO contexto{};
    contexto.pMemorias = &memorias_;
    // A name of 24 characters fills the field without terminator, as the client sends it.
    std::memcpy(contexto.rParametros.sEmpresa, empresa, ::strnlen(empresa, sizeof contexto.rParametros.sEmpresa));
    contexto.rParametros.hUsuario = kUsuario;
    contexto.rParametros.nSecao = 3;
    return contexto;
}

void EmpresaDados::Prepara(CInterfaces& dados, const char* empresa)
{
    dados.SetContexto(Contexto(empresa));
}

void EmpresaDados::GravaFiliaisDoUsuario(const DEF_FILIAIS_ATIVAS& escolha)
{
    auto acesso = Cria<IAcessoFiliais>(CLSID_AcessoFiliais);
    BlocoAberturaFiliais bloco{};
    CopyFixedText(bloco.Empresa, kEmpresa);
    ASSERT_EQ(acesso->Abre(bloco), S_OK);
    ASSERT_EQ(acesso->GravaFiliaisAtivas(kUsuario, &escolha), S_OK);
}

RegBem EmpresaDados::BemAtual()
{
    RegBem bem{};
    CopyFixedText(bem.CodBem, "BEM-001");
    bem.Adicao = 2;
    return bem;
}

}   // namespace qk::test
