// Stand-in of the suite's helper server: answers every call it serves and keeps what it was
// sent.
#include "suite/ServidorAuxiliar.h"

#include "idl/suite/IServidorAuxiliar.h"
#include "suite/Servidores.h"
#include "suite/ServidorSuite.h"

#include <mutex>

namespace qk::suite {

namespace {

// Keeps what the helper server's objects are sent in one list for the process, under one mutex.
// Each method packs its arguments as a call number, a text and a list of numbers, and Registra
// appends them; the two functions after the class copy the list out and empty it.
std::mutex mutexChamadas;
std::vector<ChamadaAuxiliar> chamadas;

HRESULT Registra(ChamadaAuxiliar chamada)
{
    const std::lock_guard<std::mutex> lock(mutexChamadas);
    chamadas.push_back(std::move(chamada));
    return S_OK;
}

// The numbers of the array in their order, then Numero16 widened to LONG; EnviaValorEx adds x and
// y after these, so they end its list.
std::vector<LONG> NumerosDe(const ValorAuxiliar& valor)
{
    std::vector<LONG> numeros(std::begin(valor.Numeros), std::end(valor.Numeros));
    numeros.push_back(valor.Numero16);
    return numeros;
}

class CServidorAuxiliar final : public ServidorSuite<CServidorAuxiliar, IServidorAuxiliar> {
public:
    static constexpr CLSID kClsid = CLSID_ServidorAuxiliar;

    HRESULT Inicia(BSTR texto) override
    {
        return Chamada(3, [&] { return Registra({3, qk::BstrToLatin1(texto), {}}); });
    }

    HRESULT Executa(LONG a, LONG b) override
    {
        return Chamada(4, [&] { return Registra({4, {}, {a, b}}); });
    }

    HRESULT EnviaTexto(LONG numero, LONG a, LONG b, LONG c, LONG d, char* texto) override
    {
        return Chamada(7, [&]() -> HRESULT {
            // A null text returns before Registra, so that call leaves no record.
            if (!texto)
                return E_POINTER;
            // The pointer carries no size of its own, hence the bound kTextoAuxiliar.
            return Registra({7, TextoCampo(texto, kTextoAuxiliar), {numero, a, b, c, d}});
        });
    }

    HRESULT EnviaValor(ValorAuxiliar valor) override
    {
        return Chamada(14, [&] { return Registra({14, {}, NumerosDe(valor)}); });
    }

    HRESULT EnviaValorEx(ValorAuxiliar valor, LONG x, LONG y) override
    {
        return Chamada(15, [&] {
            std::vector<LONG> numeros = NumerosDe(valor);
            numeros.push_back(x);
            numeros.push_back(y);
            return Registra({15, {}, std::move(numeros)});
        });
    }
};

}   // namespace

std::vector<ChamadaAuxiliar> ChamadasServidorAuxiliar()
{
    const std::lock_guard<std::mutex> lock(mutexChamadas);
    // The copy is made before the lock is released, so later calls don't change the caller's list.
    return chamadas;
}

void LimpaChamadasServidorAuxiliar()
{
    const std::lock_guard<std::mutex> lock(mutexChamadas);
    chamadas.clear();
}

HRESULT CriaServidorAuxiliar(IUnknown* externo, REFIID iid, void** objeto)
{
    return com::CreateInstanceOf<CServidorAuxiliar>(externo, iid, objeto);
}

}   // namespace qk::suite
