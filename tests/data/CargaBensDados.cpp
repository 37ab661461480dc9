/*
 * Supplies the database rows and the loading steps shared by the tests that derive from this
 * fixture. Bem and Transacao insert assets and transactions with workable defaults, and a test
 * changes only the columns it cares about. Carrega then makes a fresh loader, has Prepara connect
 * and configure it from the fixture's members, and returns the loaded assets with their codes,
 * error and message. Rows and members must therefore be set before Carrega is called.
 */
#include "tests/data/CargaBensDados.h"

#include <cstring>

namespace qk::test {

CargaBensDados::CargaBensDados()
{
    Sql("INSERT INTO RegPropriedades (Atributos) VALUES (0)");
    parametros_.DT_CALCULO = Mes(12, 2024);
    pesquisa_.CRED_PIS_COFINS = 9;
}

void CargaBensDados::Bem(DWORD id, const std::string& codigo, const std::map<std::string, std::string>& campos)
{
    const std::string data = std::to_string(Dia(1, 3, 2020));
    std::map<std::string, std::string> colunas = {
        {"IdBem", std::to_string(id)}, {"Atributos", "1"}, {"CodBem", "'" + codigo + "'"}, {"Especie", "101"},
        {"Tipo", "0"}, {"Filial", "1"}, {"ContaPatrimonial", "1"}, {"ContaGerencial", "2"}, {"Planta", "1"},
        {"Local", "1"}, {"DataAquisicao", data}, {"DataInicioUso", data}, {"DataGarantia", data},
        {"DataManutencao", data}, {"Quantidade", "1"}, {"Descricao", "'Bem " + codigo + "'"}, {"Historico", "1"},
        {"ChaveTextos", std::to_string(id)}, {"IndicadorCredito", "65535"},
    };
    // Assignment replaces a default or adds a column. Values go into the SQL as they stand, so a
    // text must arrive with its quotes.
    for (const auto& [coluna, valor] : campos)
        colunas[coluna] = valor;
    std::string nomes;
    std::string valores;
    for (const auto& [coluna, valor] : colunas) {
        nomes += (nomes.empty() ? "" : ", ") + coluna;
        valores += (valores.empty() ? "" : ", ") + valor;
    }
    Sql("INSERT INTO RegBem (" + nomes + ") VALUES (" + valores + ")");
}

void CargaBensDados::Transacao(DWORD id, DWORD bem, WORD dia, DWORD flags, WORD filial, DWORD conta,
                               double quantidade)
{
    // The other three origin columns get a value apart from the branch: branch 1 gives 4.
    const std::string antes = std::to_string(filial + 3);
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, FilialOrigem, ContaPatrimonialOrigem, "
        "ContaGerencialOrigem, PlantaOrigem, LocalOrigem, Var1511) VALUES (" +
        std::to_string(id) + ", " + std::to_string(bem) + ", " + std::to_string(dia) + ", " + std::to_string(flags) +
        ", " + std::to_string(filial) + ", " + std::to_string(conta) + ", " + antes + ", " + antes + ", " + antes +
        ", " + std::to_string(quantidade) + ")");
}

bool CargaBensDados::Prepara(CCargaBens& carga, int* erro)
{
    int local = 0;
    const bool comMascara = mascara_[0] != 0 || mascara_[1] != 0;
    // Without a mask in either of its first two entries, a null pointer is passed instead of an
    // array of zeros.
    const bool ok = carga.Conecta(erro ? erro : &local, kEmpresa, kUsuario, 3, parametros_, &pesquisa_,
                                  comMascara ? mascara_.data() : nullptr);
    carga.SetDataCalculo(parametros_.DT_CALCULO);
    carga.SetOpcao(opcao_);
    for (const auto& [tipo, ids] : listas_)
        carga.SetPonteiros(tipo, static_cast<DWORD>(ids.size()), ids.data());
    // Runs last, so a test's own adjustment can override the settings made above.
    if (ajustaCarga_)
        ajustaCarga_(carga);
    return ok;
}

CargaBensDados::Resultado CargaBensDados::Carrega()
{
    Resultado r;
    CCargaBens carga;
    r.conectou = Prepara(carga, &r.erro);
    if (!r.conectou)
        return r;
    DWORD n = 0;
    r.ok = carga.CarregaBens(&r.erro, &n);
    char mensagem[CCargaBens::TAM_MENSAGEM]{};
    carga.GetMensagemErro(mensagem);
    r.mensagem = mensagem;
    // Sized from the count CarregaBens returned, because CopiaBens writes into memory the caller
    // provides.
    r.bens.resize(n);
    carga.CopiaBens(static_cast<int>(n), r.bens.data());
    // strnlen stops at the field's size, so a code that fills it without a terminator is still
    // read correctly.
    for (const RegBemCompleto& b : r.bens)
        r.codigos.emplace_back(b.CodBem, ::strnlen(b.CodBem, sizeof b.CodBem));
    return r;
}

}   // namespace qk::test
