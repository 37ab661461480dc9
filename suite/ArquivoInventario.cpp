// Stand-in of the inventory file server.
#include "idl/suite/IArquivoInventario.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

namespace qk::suite {

namespace {

// The width of an inventory file's name as the callers pass it (15 bytes with the NUL).
constexpr std::size_t kLarguraArquivo = 14;

// Calls build on each other: AbreArquivo fixes the file name, Quantidade selects that file's ids
// under the current filter, LeIds hands them out, and LeRegistro reads one record by id.
class CArquivoInventario final : public ServidorSuite<CArquivoInventario, IArquivoInventario> {
public:
    static constexpr CLSID kClsid = CLSID_ArquivoInventario;

    HRESULT AbreArquivo(WORD* reservado, DWORD* registros, BSTR arquivo) override
    {
        return Leitura(15, [&](BancoSuite& banco) -> HRESULT {
            std::string nome = qk::BstrToLatin1(arquivo);
            // Taking the smaller length only ever shortens: 20 characters become 14, while a
            // shorter name is not padded with NULs, which would spoil the comparison with Arquivo.
            nome.resize(std::min(nome.size(), kLarguraArquivo));
            const auto quantidade = banco.Escalar("SELECT count(*) FROM RegInventario WHERE Arquivo = ?", 0, nome);
            // A file without rows counts as not found, and the file opened before, if any, stays
            // open.
            if (quantidade <= 0)
                return E_FAIL;
            // The filter and the selection carry over, so Quantidade must run again before LeIds
            // matches the new file.
            arquivo_ = nome;
            aberto_ = true;
            if (reservado)
                *reservado = 0;
            if (registros)
                *registros = static_cast<DWORD>(quantidade);
            return S_OK;
        });
    }

    HRESULT Abre(BSTR empresa) override { return AbrePadrao(16, empresa, 0, 0); }

    HRESULT Prepara() override { return Colchete(17); }

    HRESULT LeIds(DWORD quantidade, DWORD* ids) override { return CopiaIds(31, selecao_, quantidade, ids); }

    HRESULT DefineFiltro(DWORD filtro) override
    {
        return Chamada(32, [&] {
            // Takes effect at the next Quantidade; ids already selected stay.
            filtro_ = filtro;
            return S_OK;
        });
    }

    HRESULT Quantidade(const char* chave, DWORD* quantidade) override
    {
        if (!aberto_)
            return Chamada(40, [] { return E_FAIL; });
        // The filter is a bit mask over Situacao: 5 (binary 101) keeps situations 0 and 2, and 0
        // keeps all rows. A null key is bound as empty text, not as a wildcard.
        return Seleciona(40, selecao_, quantidade,
                         "SELECT IdRegistro FROM RegInventario WHERE Arquivo = ?1 AND Chave = ?2 "
                         "AND (?3 = 0 OR ((?3 >> Situacao) & 1) = 1) ORDER BY IdRegistro",
                         arquivo_, std::string(chave ? chave : ""), static_cast<std::int64_t>(filtro_));
    }

    HRESULT LeRegistro(DWORD id, RegInventario* registro) override
    {
        // Neither the filter nor the selection limits this read.
        return LeUm(41, registro, "WHERE Arquivo = ? AND IdRegistro = ?", arquivo_, id);
    }

private:
    std::string arquivo_;            // the open inventory file
    bool aberto_ = false;
    DWORD filtro_ = 0;
    std::vector<DWORD> selecao_;     // of the last slot 40
};

}   // namespace

HRESULT CriaArquivoInventario(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CArquivoInventario>(externo, iid, objeto);
}

}   // namespace qk::suite
