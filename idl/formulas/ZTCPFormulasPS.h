// The proxy and stub of IZTCPFormulas: how each method's parameters cross the process, in
// slot order. The records travel as their exact bytes; the company travels as the bytes of
// its BSTR (single-byte text carried in the wide-string parameter).
#pragma once

#include "idl/formulas/IZTCPFormulas.h"
#include "platform/com/Marshal.h"

#include <cstdint>

namespace ztcpformulas_ps {

using namespace qk::com;
using I = IZTCPFormulas;
using std::int16_t;
using std::int32_t;
using std::uint16_t;
using std::uint32_t;

using MInicializa = MethodMarshal<&I::Inicializa, Out<int16_t>, InBstr, In<uint16_t>, In<signed char>>;
using MAbrir = MethodMarshal<&I::Abrir, Out<int16_t>, Out<uint32_t>>;
using MFechar = MethodMarshal<&I::Fechar, Out<int16_t>, Out<uint32_t>>;
using MSetarEstrutura = MethodMarshal<&I::SetarEstrutura, Out<int16_t>, Out<uint32_t>, InRecord<LEE_ZTEFFORMULA>>;
using MRecuperarEstrutura =
    MethodMarshal<&I::RecuperarEstrutura, Out<int16_t>, Out<uint32_t>, Out<LEE_ZTEFFORMULA>>;
using MLerFormula = MethodMarshal<&I::LerFormula, Out<int16_t>, Out<uint32_t>, InRecord<LEE_ZTEFFORMULA_Pes1>>;
using MGravarNovo = MethodMarshal<&I::GravarNovo, Out<int16_t>, Out<uint32_t>>;
using MGravar = MethodMarshal<&I::Gravar, Out<int16_t>, Out<uint32_t>>;
using MExcluir = MethodMarshal<&I::Excluir, Out<int16_t>, Out<uint32_t>>;
using MMoverPrimeiro = MethodMarshal<&I::MoverPrimeiro, Out<int16_t>, Out<uint32_t>>;
using MMoverUltimo = MethodMarshal<&I::MoverUltimo, Out<int16_t>, Out<uint32_t>>;
using MMoverProximo = MethodMarshal<&I::MoverProximo, Out<int16_t>, Out<uint32_t>>;
using MMoverAnterior = MethodMarshal<&I::MoverAnterior, Out<int16_t>, Out<uint32_t>>;
using MUltimoCodigo = MethodMarshal<&I::UltimoCodigo, Out<int16_t>, Out<uint32_t>, Out<int16_t>>;
using MGetNumeroRegistros = MethodMarshal<&I::GetNumeroRegistros, Out<int16_t>, Out<uint32_t>, Out<int32_t>>;
using MLerPosicao = MethodMarshal<&I::LerPosicao, Out<int16_t>, Out<uint32_t>, In<int32_t>>;
using MSelecionaRegistros = MethodMarshal<&I::SelecionaRegistros, Out<int16_t>, Out<uint32_t>,
                                          InRecord<LEE_ZTEFFORMULA_Pes1>, InRecord<LEE_ZTEFFORMULA_Pes1>>;
using MLeFormulaSelecionada =
    MethodMarshal<&I::LeFormulaSelecionada, Out<int16_t>, Out<uint32_t>, Out<LEE_ZTEFFORMULA>>;

// Slots 3 to 20.
using Methods = MethodList<MInicializa, MAbrir, MFechar, MSetarEstrutura, MRecuperarEstrutura, MLerFormula,
                           MGravarNovo, MGravar, MExcluir, MMoverPrimeiro, MMoverUltimo, MMoverProximo,
                           MMoverAnterior, MUltimoCodigo, MGetNumeroRegistros, MLerPosicao, MSelecionaRegistros,
                           MLeFormulaSelecionada>;
// kSlotEnd is one past the last slot: IUnknown takes slots 0 to 2 and the 18 methods take 3 to 20,
// so 3 + 18 = 21. Adding or dropping an entry without changing this number stops the build, a
// reminder that client and object must agree on the slots.
static_assert(Methods::kSlotEnd == 21);
// MLerPosicao is the sixteenth entry, so its slot is 3 + 15 = 18. The check pins the middle of the
// list, which the total cannot do: an entry moved from before it to after it keeps kSlotEnd at 21
// but makes this slot 17. Two entries swapped on the same side, such as MAbrir (4) and MFechar
// (5), change neither number, so the order there must be compared with the interface by hand.
static_assert(Methods::SlotOf<MLerPosicao>() == 18);

}   // namespace ztcpformulas_ps
