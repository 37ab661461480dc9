/*
 * Carries the interface's calls between client and server, and fetches the two output files'
 * chunks ahead so that many client calls cost one round trip. On the client side, Trecho takes a
 * chunk from the held batch or asks for a new batch, while the remaining methods go through Call,
 * which first returns what is held. On the server side, Invoke routes the batch and give-back
 * slots and passes other slots to the method table. Both sides must agree on the byte layout:
 * LeLote parses what InvokeLote writes, and Invoke parses what DevolveGuardados writes.
 */
#include "idl/gerador/ZTCPGeradorPS.h"

#include "idl/gerador/LeituraAdiante.h"
#include "platform/com/Proxy.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

namespace ztcpgerador_ps {
namespace {

using Saida = LeituraAdiante::Saida;

// Compile-time constants, because Invoke uses kLote plus these slots as case labels: slot 12
// becomes 0x100C and slot 28 becomes 0x101C.
constexpr uint32_t kSlotImpresso = Methods::SlotOf<MCopiaArquivoImpresso>();
constexpr uint32_t kSlotErro = Methods::SlotOf<MCopiaArqDeErroDoRlto>();

// Meant for the two output slots alone: a slot other than kSlotErro comes back as Impresso,
// without an error.
Saida SaidaDoSlot(uint32_t slot)
{
    return slot == kSlotErro ? Saida::Erro : Saida::Impresso;
}

// Whether one call's results are a whole chunk in the middle of a file: retorno 0 and no end.
bool TrechoDoMeio(HRESULT hr, std::span<const uint8_t> resultados)
{
    // The exact size is checked before the copies below, which read bytes 0 to 1 and 1026 to 1029
    // of the 1030.
    if (FAILED(hr) || resultados.size() != kResultadosTrecho)
        return false;
    int16_t retorno = 0;
    int32_t fim = 0;
    // The values lie packed in the byte stream, so they are copied out instead of read through a
    // cast pointer that might be misaligned.
    std::memcpy(&retorno, resultados.data(), sizeof retorno);
    std::memcpy(&fim, resultados.data() + kResultadosTrecho - sizeof fim, sizeof fim);
    return retorno == 0 && fim == 0;
}

class CZTCPGeradorProxy final : public InterfaceProxy<I, Methods> {
public:
    using InterfaceProxy::InterfaceProxy;

    // This and the other plain forwarders name the private Call below, which hides the base
    // class's one. Calling the base directly would let the method run while the object's stream is
    // still ahead of the client.
    HRESULT ImprimirRelatorio(DEF_PARAMETROS_DIALOGO* rParam, DEF_RELATORIOS* rRelato, int32_t* plImpressaoOk,
                              char* sMsgErro) override
    {
        return Call<MImprimirRelatorio>(rParam, rRelato, plImpressaoOk, sMsgErro);
    }
    HRESULT AbrirArquivo(int16_t* retorno, uint32_t* ret_erro, strParArquivo rParArquivo,
                         int32_t* lResultado) override
    {
        return Call<MAbrirArquivo>(retorno, ret_erro, rParArquivo, lResultado);
    }
    HRESULT FecharArquivo() override { return Call<MFecharArquivo>(); }
    HRESULT ExcluirArquivo(strParArquivo rParArquivo, int32_t* lResultado) override
    {
        return Call<MExcluirArquivo>(rParArquivo, lResultado);
    }
    HRESULT MontaListaArquivos(strParArquivo rParArquivo, char* sNomeMetodo, int16_t* hNumArquivos) override
    {
        return Call<MMontaListaArquivos>(rParArquivo, sNomeMetodo, hNumArquivos);
    }
    HRESULT VerificaSeArquivoExiste(strParArquivo rParArquivo, int32_t* lResultado) override
    {
        return Call<MVerificaSeArquivoExiste>(rParArquivo, lResultado);
    }
    HRESULT BuscaListaArquivos(int16_t nTamanho, strListaArquivos* pTabArquivos) override
    {
        return Call<MBuscaListaArquivos>(nTamanho, pTabArquivos);
    }
    HRESULT LerArquivo(strBuffer* rBuffer) override { return Call<MLerArquivo>(rBuffer); }
    HRESULT GravarArquivo(strBuffer rBuffer) override { return Call<MGravarArquivo>(rBuffer); }
    // lMapeamento is the one input, so it alone makes up the arguments compared in Proximo: a call
    // with another value gives back the held chunks and starts a new batch.
    HRESULT CopiaArquivoImpresso(int16_t* retorno, uint32_t* ret_erro, strBuffer* rBuffer, int32_t* lFimDeArquivo,
                                 int32_t lMapeamento) override
    {
        return Trecho<MCopiaArquivoImpresso>(retorno, ret_erro, rBuffer, lFimDeArquivo, lMapeamento);
    }
    HRESULT Inicializa() override { return Call<MInicializa>(); }
    HRESULT Finaliza() override { return Call<MFinaliza>(); }
    HRESULT PassaFiliais(DEF_FILIAIS_ATIVAS* prFiliaisAtivas) override
    {
        return Call<MPassaFiliais>(prFiliaisAtivas);
    }
    HRESULT PassaListaDeCampoSolicitados(int16_t Tamanho, strTexto* ptListaCamposSolicitados) override
    {
        return Call<MPassaListaDeCampoSolicitados>(Tamanho, ptListaCamposSolicitados);
    }
    HRESULT PassaDadosInformados(DEF_DADOS_INFORMADOS* pParam) override { return Call<MPassaDadosInformados>(pParam); }
    HRESULT SetParamFiltroBens(DCP_REL_PARAMETROS* rParam) override { return Call<MSetParamFiltroBens>(rParam); }
    HRESULT SetParametrosPesquisa(DCP_REL_PESQUISA* rParam) override { return Call<MSetParametrosPesquisa>(rParam); }
    HRESULT SetRegistroConta(uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas) override
    {
        return Call<MSetRegistroConta>(Tamanho, sParametrosContas);
    }
    HRESULT SetRegistroPosicoes(uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override
    {
        return Call<MSetRegistroPosicoes>(Tamanho, sParametrosPosicoes);
    }
    HRESULT SetRegistroGerencial(uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas) override
    {
        return Call<MSetRegistroGerencial>(Tamanho, sParametrosContas);
    }
    HRESULT SetRegistroPosicoesGerencial(uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override
    {
        return Call<MSetRegistroPosicoesGerencial>(Tamanho, sParametrosPosicoes);
    }
    HRESULT SetPosicoesEspecies(uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override
    {
        return Call<MSetPosicoesEspecies>(Tamanho, sParametrosPosicoes);
    }
    HRESULT SetRegistroPosicoesBens(uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override
    {
        return Call<MSetRegistroPosicoesBens>(Tamanho, sParametrosPosicoes);
    }
    HRESULT ZeraPonteiros() override { return Call<MZeraPonteiros>(); }
    HRESULT SetPonteiros(uint8_t tipoCadastro, uint32_t ulQtde, uint32_t* pPonteiros) override
    {
        return Call<MSetPonteiros>(tipoCadastro, ulQtde, pPonteiros);
    }
    // There is no input parameter, so held calls of this slot match whatever the caller passes.
    HRESULT CopiaArqDeErroDoRlto(int16_t* retorno, uint32_t* ret_erro, strBuffer* rBuffer,
                                 int32_t* lFimDeArquivo) override
    {
        return Trecho<MCopiaArqDeErroDoRlto>(retorno, ret_erro, rBuffer, lFimDeArquivo);
    }

private:
    // Every other method: the calls held are given back first.
    template <class M, class... Args>
    HRESULT Call(Args... args)
    {
        {
            // The lock covers the held state and the give-back, and is released before the method
            // itself is sent.
            std::lock_guard lock(mutex_);
            DevolveGuardados();
        }
        return InterfaceProxy::Call<M>(args...);
    }

    // The two output methods: from the calls held, else in a batch.
    template <class M, class... Args>
    HRESULT Trecho(Args... args)
    {
        constexpr uint32_t slot = Methods::SlotOf<M>();
        return M::Call(
            [this](const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
                // Held through the round trip too, so that two threads asking for chunks cannot
                // both start a batch or take the same entry.
                std::lock_guard lock(mutex_);
                return Proximo(slot, in, out);
            },
            args...);
    }

    HRESULT Proximo(uint32_t slot, const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
    {
        // Arguments are compared in marshaled form, byte for byte. When they or the slot differ,
        // the held calls belong to another sequence and must go back before a new one starts.
        if (Restantes() > 0 && slotGuardado_ == slot && argumentosGuardados_ == in)
            return Entrega(out);
        DevolveGuardados();
        if (semLotes_)
            return CallSlot(slot, in, out);
        // The limit goes after the method's own arguments, where InvokeLote splits off the last
        // four bytes.
        std::vector<uint8_t> pedido = in;
        MarshalWriter(pedido).Value(kTrechosPorLote);
        std::vector<uint8_t> resposta;
        const HRESULT hr = CallSlot(kLote + slot, pedido, resposta);
        // A reply with bytes carries an HRESULT per call, so hr matters just when there are none:
        // either the call failed as a whole or its first run wrote no results.
        if (resposta.empty()) {
            if (hr != RPC_S_PROCNUM_OUT_OF_RANGE_HR)
                return hr;
            semLotes_ = true;   // a server that does not batch: one call a round trip
            return CallSlot(slot, in, out);
        }
        if (!LeLote(std::move(resposta)))
            return RPC_X_BAD_STUB_DATA_HR;
        // Recorded after LeLote has accepted the reply, so slot and arguments describe the batch
        // now held. That batch has at least one entry, which Entrega needs.
        slotGuardado_ = slot;
        argumentosGuardados_ = in;
        return Entrega(out);
    }

    // The batch's reply is kept whole; each call held is where its results lie in it.
    bool LeLote(std::vector<uint8_t>&& resposta)
    {
        MarshalReader leitor(resposta);
        uint32_t chamadas = 0;
        if (!leitor.Value(chamadas) || chamadas == 0 || chamadas > kTrechosPorLote)
            return false;
        // Filled locally and moved into the members at the end, so a malformed reply leaves the
        // held state as it was.
        std::vector<Guardado> lote(chamadas);
        for (Guardado& guardado : lote) {
            uint32_t tamanho = 0;
            if (!leitor.Value(guardado.hr) || !leitor.Count(tamanho, 1) || tamanho == 0)
                return false;
            // An offset, not a pointer, into the reply. In a full batch the first results start at
            // 12 (count 4, HRESULT 4, size 4) and the second at 12 + 1030 + 8 = 1050.
            guardado.inicio = resposta.size() - leitor.Remaining();
            guardado.tamanho = tamanho;
            leitor.Skip(tamanho);   // Count said the bytes are there
        }
        if (!leitor.AtEnd())
            return false;
        // These three change together: the entries index into lote_, and proximo_ counts from the
        // first of them.
        guardados_ = std::move(lote);
        proximo_ = 0;
        lote_ = std::move(resposta);
        return true;
    }

    // After 3 of 128 calls are taken this is 125. It reaches 0 with the entries still in place,
    // until the next batch replaces them.
    std::size_t Restantes() const { return guardados_.size() - proximo_; }

    // Needs Restantes() above 0. The entry counts as taken from here on, so it is no longer part
    // of what DevolveGuardados returns.
    HRESULT Entrega(std::vector<uint8_t>& out)
    {
        const Guardado& guardado = guardados_[proximo_++];
        const auto* inicio = lote_.data() + guardado.inicio;
        out.assign(inicio, inicio + guardado.tamanho);
        return guardado.hr;
    }

    // The calls run ahead that the client did not take go back to the object's stream.
    void DevolveGuardados()
    {
        // The caller holds mutex_. With nothing left there is no round trip, so plain calls
        // outside a file copy cost nothing extra.
        if (Restantes() == 0)
            return;
        std::vector<uint8_t> pedido;
        MarshalWriter escritor(pedido);
        escritor.Value(static_cast<uint8_t>(SaidaDoSlot(slotGuardado_)));
        // Written before the entries are cleared, since Restantes() is computed from them.
        escritor.Value(static_cast<uint32_t>(Restantes()));
        guardados_.clear();
        proximo_ = 0;
        std::vector<uint8_t> resposta;
        CallSlot(kDevolve, pedido, resposta);
    }

    std::mutex mutex_;
    // Once set it stays set for this proxy's life, so the batch slot is tried once on such a
    // server.
    bool semLotes_ = false;
    // One call of the last batch: its HRESULT and where its results lie in the batch's reply.
    struct Guardado {
        HRESULT hr = S_OK;
        std::size_t inicio = 0;
        std::size_t tamanho = 0;
    };
    // The calls the last batch ran ahead, those from proximo_ on not yet taken by the client:
    // of this slot, with these arguments.
    std::vector<Guardado> guardados_;
    std::size_t proximo_ = 0;
    std::vector<uint8_t> lote_;
    // This and argumentosGuardados_ have meaning just while Restantes() is above 0; they are not
    // reset when the batch is used up.
    uint32_t slotGuardado_ = 0;
    std::vector<uint8_t> argumentosGuardados_;
};

// ---- Stub ----

// A batch of one output method's calls (see ZTCPGeradorPS.h). Each call's results are
// written straight into the reply, behind its HRESULT and size, which are filled in after it
// ran: the reply is taken once, at its full size, and nothing is copied twice.
template <class M>
HRESULT InvokeLote(I* object, Saida saida, MarshalReader& args, MarshalWriter& results)
{
    // Keeps the subtraction below from wrapping round to a huge size when the request is shorter
    // than the limit alone.
    if (args.Remaining() < sizeof(uint32_t))
        return RPC_X_BAD_STUB_DATA_HR;
    std::vector<uint8_t> argumentos(args.Remaining() - sizeof(uint32_t));
    uint32_t maximo = 0;
    if (!args.Bytes(argumentos.data(), argumentos.size()) || !args.Value(maximo) || !args.AtEnd())
        return RPC_X_BAD_STUB_DATA_HR;
    // A request for 0 still runs one call, and one for 1000 runs at most 128, which also bounds
    // the memory reserved below.
    maximo = std::clamp<uint32_t>(maximo, 1, kTrechosPorLote);
    // Null when the object does not offer read-ahead; the loop then ends after one call.
    auto* adiante = dynamic_cast<LeituraAdiante*>(object);
    constexpr std::size_t kCabeca = sizeof(HRESULT) + sizeof(uint32_t);
    const std::size_t inicio = results.Size();
    // For the full 128 calls this is 4 + 128 * (8 + 1030) = 132868 bytes.
    results.Reserve(sizeof(uint32_t) + std::size_t{maximo} * (kCabeca + kResultadosTrecho));
    results.Count(0);
    uint32_t chamadas = 0;
    HRESULT primeiro = S_OK;
    bool seguir = false;
    do {
        const std::size_t cabeca = results.Size();
        results.Value(HRESULT{S_OK});
        results.Count(0);
        // Reading consumes the arguments, so each run gets a fresh reader over the same bytes.
        MarshalReader leitor(argumentos);
        const HRESULT hr = M::Invoke(object, leitor, results);
        const std::size_t tamanho = results.Size() - cabeca - kCabeca;
        if (chamadas++ == 0) {
            primeiro = hr;
            // A call whose arguments did not fit ran nothing: it answers as the plain call
            // would.
            if (tamanho == 0) {
                results.Truncate(inicio);
                return hr;
            }
        }
        results.Overwrite(cabeca, hr);
        results.Overwrite(cabeca + sizeof(HRESULT), static_cast<uint32_t>(tamanho));
        // The object is asked about the next chunk last, after this test and the limit have
        // passed. A short, failed or final chunk is still delivered, as the batch's last entry.
        seguir = TrechoDoMeio(hr, results.From(cabeca + kCabeca));
    } while (seguir && chamadas < maximo && adiante && adiante->TrechoInteiroAFrente(saida));
    results.Overwrite(inicio, chamadas);
    return primeiro;
}

HRESULT Invoke(void* object, uint32_t slot, MarshalReader& args, MarshalWriter& results)
{
    auto* gerador = static_cast<I*>(object);
    switch (slot) {
    case kLote + kSlotImpresso:
        return InvokeLote<MCopiaArquivoImpresso>(gerador, Saida::Impresso, args, results);
    case kLote + kSlotErro:
        return InvokeLote<MCopiaArqDeErroDoRlto>(gerador, Saida::Erro, args, results);
    case kDevolve: {
        uint8_t saida = 0;
        uint32_t trechos = 0;
        // The stream number is checked before it is cast to the enum, and the whole request is
        // parsed before the object is touched.
        if (!args.Value(saida) || saida > static_cast<uint8_t>(Saida::Erro) || !args.Value(trechos) || !args.AtEnd())
            return RPC_X_BAD_STUB_DATA_HR;
        // An object without this interface was never run ahead, because its batches hold one call,
        // so there is nothing to put back.
        if (auto* adiante = dynamic_cast<LeituraAdiante*>(gerador))
            adiante->DevolveTrechos(static_cast<Saida>(saida), trechos);
        return S_OK;
    }
    default:
        return Methods::Invoke(gerador, slot, args, results);
    }
}

}   // namespace
}   // namespace ztcpgerador_ps

bool RegisterIZTCPGeradorMarshaler()
{
    using namespace ztcpgerador_ps;
    qk::com::InterfaceMarshaler marshaler = qk::com::MakeInterfaceMarshaler<I, Methods, CZTCPGeradorProxy>();
    // The generated marshaler's dispatch is replaced before registration, so that the batch and
    // give-back slots reach Invoke; its default case still serves the ordinary methods.
    marshaler.invoke = &Invoke;
    return qk::com::RegisterInterfaceMarshaler(marshaler);
}
