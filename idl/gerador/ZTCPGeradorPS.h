// The proxy and stub of IZTCPGerador: how each method's parameters cross the process, in
// slot order. Records travel as their exact bytes; the arrays of the list methods travel
// whole (their count is the method's count parameter); the fixed text areas as their bytes.
#pragma once

#include "idl/gerador/IZTCPGerador.h"
#include "platform/com/Marshal.h"

#include <cstdint>

namespace ztcpgerador_ps {

using namespace qk::com;
using I = IZTCPGerador;
using std::int16_t;
using std::int32_t;
using std::uint32_t;
using std::uint8_t;

using MImprimirRelatorio = MethodMarshal<&I::ImprimirRelatorio, InRecord<DEF_PARAMETROS_DIALOGO>,
                                         InRecord<DEF_RELATORIOS>, Out<int32_t>, OutText<256>>;
using MAbrirArquivo = MethodMarshal<&I::AbrirArquivo, Out<int16_t>, Out<uint32_t>, In<strParArquivo>, Out<int32_t>>;
using MFecharArquivo = MethodMarshal<&I::FecharArquivo>;
using MExcluirArquivo = MethodMarshal<&I::ExcluirArquivo, In<strParArquivo>, Out<int32_t>>;
using MMontaListaArquivos = MethodMarshal<&I::MontaListaArquivos, In<strParArquivo>, InText<4>, Out<int16_t>>;
using MVerificaSeArquivoExiste = MethodMarshal<&I::VerificaSeArquivoExiste, In<strParArquivo>, Out<int32_t>>;
using MBuscaListaArquivos = MethodMarshal<&I::BuscaListaArquivos, In<int16_t>, OutArray<strListaArquivos, 0>>;
using MLerArquivo = MethodMarshal<&I::LerArquivo, Out<strBuffer>>;
using MGravarArquivo = MethodMarshal<&I::GravarArquivo, In<strBuffer>>;
using MCopiaArquivoImpresso = MethodMarshal<&I::CopiaArquivoImpresso, Out<int16_t>, Out<uint32_t>, Out<strBuffer>,
                                            Out<int32_t>, In<int32_t>>;
using MInicializa = MethodMarshal<&I::Inicializa>;
using MFinaliza = MethodMarshal<&I::Finaliza>;
using MPassaFiliais = MethodMarshal<&I::PassaFiliais, InRecord<DEF_FILIAIS_ATIVAS>>;
using MPassaListaDeCampoSolicitados =
    MethodMarshal<&I::PassaListaDeCampoSolicitados, In<int16_t>, InArray<strTexto, 0>>;
using MPassaDadosInformados = MethodMarshal<&I::PassaDadosInformados, InRecord<DEF_DADOS_INFORMADOS>>;
using MSetParamFiltroBens = MethodMarshal<&I::SetParamFiltroBens, InRecord<DCP_REL_PARAMETROS>>;
using MSetParametrosPesquisa = MethodMarshal<&I::SetParametrosPesquisa, InRecord<DCP_REL_PESQUISA>>;
using MSetRegistroConta = MethodMarshal<&I::SetRegistroConta, In<uint32_t>, InArray<DCP_REL_REGISTRO_CONTA, 0>>;
using MSetRegistroPosicoes = MethodMarshal<&I::SetRegistroPosicoes, In<uint32_t>, InArray<_RegPosicao, 0>>;
using MSetRegistroGerencial =
    MethodMarshal<&I::SetRegistroGerencial, In<uint32_t>, InArray<DCP_REL_REGISTRO_CONTA, 0>>;
using MSetRegistroPosicoesGerencial =
    MethodMarshal<&I::SetRegistroPosicoesGerencial, In<uint32_t>, InArray<_RegPosicao, 0>>;
using MSetPosicoesEspecies = MethodMarshal<&I::SetPosicoesEspecies, In<uint32_t>, InArray<_RegPosicao, 0>>;
using MSetRegistroPosicoesBens = MethodMarshal<&I::SetRegistroPosicoesBens, In<uint32_t>, InArray<_RegPosicao, 0>>;
using MZeraPonteiros = MethodMarshal<&I::ZeraPonteiros>;
using MSetPonteiros = MethodMarshal<&I::SetPonteiros, In<uint8_t>, In<uint32_t>, InArray<uint32_t, 1>>;
using MCopiaArqDeErroDoRlto =
    MethodMarshal<&I::CopiaArqDeErroDoRlto, Out<int16_t>, Out<uint32_t>, Out<strBuffer>, Out<int32_t>>;

// Slots 3 to 28.
using Methods = MethodList<MImprimirRelatorio, MAbrirArquivo, MFecharArquivo, MExcluirArquivo, MMontaListaArquivos,
                           MVerificaSeArquivoExiste, MBuscaListaArquivos, MLerArquivo, MGravarArquivo,
                           MCopiaArquivoImpresso, MInicializa, MFinaliza, MPassaFiliais,
                           MPassaListaDeCampoSolicitados, MPassaDadosInformados, MSetParamFiltroBens,
                           MSetParametrosPesquisa, MSetRegistroConta, MSetRegistroPosicoes, MSetRegistroGerencial,
                           MSetRegistroPosicoesGerencial, MSetPosicoesEspecies, MSetRegistroPosicoesBens,
                           MZeraPonteiros, MSetPonteiros, MCopiaArqDeErroDoRlto>;
static_assert(Methods::kSlotEnd == 29);
static_assert(Methods::SlotOf<MSetPonteiros>() == 27);

// ---- The output files in batches ----
//
// CopiaArquivoImpresso and CopiaArqDeErroDoRlto give a file 1019 bytes a call; they cross in
// batches. The proxy sends the call to slot kLote + the method's slot, with its arguments
// and then the most calls it wants (u32, at most kTrechosPorLote). The stub runs the method
// once, then again with the same arguments while the call before gave a whole chunk (no
// error, not the end) and the object says the next one will too (LeituraAdiante.h), up to
// that number. Its results: the number of calls run (u32), then for each its HRESULT (i32),
// its results' size (u32) and its results. The proxy answers the client's next calls of the
// same method with the same arguments from the calls it holds, in order; before any other
// call it gives the ones left back (slot kDevolve: the stream, u8 LeituraAdiante::Saida, and
// their number, u32), so the object's stream is where the client's calls alone leave it.
// The call that reaches a file's end (and deletes the file) is never run ahead.
constexpr uint32_t kLote = 0x1000;
constexpr uint32_t kDevolve = 0x2000;
constexpr uint32_t kTrechosPorLote = 128;
// The results of one call of either method: retorno, ret_erro, the chunk, the end flag.
constexpr std::size_t kResultadosTrecho = sizeof(int16_t) + sizeof(uint32_t) + sizeof(strBuffer) + sizeof(int32_t);
static_assert(kResultadosTrecho == 1030);

}   // namespace ztcpgerador_ps
