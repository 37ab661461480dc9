// The local transport on its own (Transport.h), in this process: requests and replies cross
// the Unix socket whole and in order and are handled on the serving thread; a session's end
// reaches its handler; a frame beyond the size limit, garbage and a client that stops in the
// middle of a frame end only that client's session, and a frame that does not come whole
// holds up no other client; nor do replies a client does not read, and its session ends past
// the bounds of unsent replies; one listener per class.
#include "platform/com/transport/LocalSocket.h"
#include "platform/com/transport/Transport.h"
#include "platform/win/Guid.h"
#include "platform/win/MessageQueue.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace qk::com::transport;

constexpr CLSID kClasse = qk::MakeGuid("{5C0E7A10-3B21-4F6A-9D11-0A1B2C3D4E31}");

// What the handlers saw, shared by every session of a listener.
struct Registro {
    std::mutex mutex;
    std::condition_variable mudou;
    std::vector<Request> pedidos;
    std::vector<DWORD> threads;
    int sessoes = 0;
    int encerradas = 0;

    template <class Predicado>
    bool Espera(Predicado predicado)
    {
        std::unique_lock lock(mutex);
        return mudou.wait_for(lock, 10s, predicado);
    }
};

// Answers each call with its arguments reversed and the slot as its result code.
class Eco final : public SessionHandler {
public:
    explicit Eco(std::shared_ptr<Registro> registro) : registro_(std::move(registro)) {}

    void Handle(Request request, std::function<void(Reply)> done) override
    {
        Reply reply;
        reply.hr = static_cast<HRESULT>(request.slot);
        reply.object = request.object + 1;
        reply.result.assign(request.args.rbegin(), request.args.rend());
        {
            std::lock_guard lock(registro_->mutex);
            registro_->pedidos.push_back(std::move(request));
            registro_->threads.push_back(GetCurrentThreadId());
        }
        registro_->mudou.notify_all();
        done(std::move(reply));
    }

    void Ended() override
    {
        {
            std::lock_guard lock(registro_->mutex);
            ++registro_->encerradas;
        }
        registro_->mudou.notify_all();
    }

private:
    std::shared_ptr<Registro> registro_;
};

// A serving thread with its own loop, as an apartment's; it ends with the object.
class Apartamento {
public:
    Apartamento()
    {
        std::promise<DWORD> iniciada;
        thread_ = std::thread([&iniciada] {
            qk::platform::EnsureMessageQueue();
            iniciada.set_value(GetCurrentThreadId());
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0) > 0)
                DispatchMessage(&msg);
        });
        id_ = iniciada.get_future().get();
    }
    ~Apartamento()
    {
        PostThreadMessage(id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    Apartamento(const Apartamento&) = delete;
    Apartamento& operator=(const Apartamento&) = delete;
    DWORD Id() const { return id_; }

private:
    std::thread thread_;
    DWORD id_ = 0;
};

class ComLocalTransportTest : public ::testing::Test {
protected:
    ComLocalTransportTest() { ::setenv("QK_RUNTIME_DIR", (pasta_ / "run").c_str(), 1); }
    ~ComLocalTransportTest() override { ::unsetenv("QK_RUNTIME_DIR"); }

    SessionFactory Fabrica()
    {
        return [registro = registro_]() -> std::shared_ptr<SessionHandler> {
            {
                std::lock_guard lock(registro->mutex);
                ++registro->sessoes;
            }
            return std::make_shared<Eco>(registro);
        };
    }

    // A raw connection to the class's socket, greeted.
    UniqueFd Bruta()
    {
        UniqueFd fd;
        EXPECT_EQ(ConnectAt(SocketPath(RuntimeFolder(), kClasse), fd), S_OK);
        return fd;
    }

    static Request Chamada(std::uint32_t slot, std::vector<std::uint8_t> args)
    {
        Request request;
        request.kind = RequestKind::Call;
        request.iid = kClasse;
        request.object = 41;
        request.slot = slot;
        request.args = std::move(args);
        return request;
    }

    qk::test::TempDir pasta_;
    std::shared_ptr<Registro> registro_ = std::make_shared<Registro>();
};

TEST_F(ComLocalTransportTest, RequestsAndRepliesCrossWholeAndAreHandledOnTheServingThread)
{
    const Apartamento apartamento;
    const DWORD servidor = apartamento.Id();
    {
        std::unique_ptr<Listener> listener;
        ASSERT_EQ(Listen(kClasse, std::nullopt, Fabrica(), listener, servidor), S_OK);
        std::unique_ptr<Session> session;
        ASSERT_EQ(ConnectLocal(kClasse, session), S_OK);

        std::vector<std::uint8_t> grande(3 << 20);
        for (std::size_t i = 0; i < grande.size(); ++i)
            grande[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        const std::vector<std::vector<std::uint8_t>> argumentos = {{}, {1, 2, 3}, grande};
        std::uint32_t slot = 3;
        for (const auto& args : argumentos) {
            const Reply reply = session->Send(Chamada(slot, args));
            EXPECT_EQ(reply.hr, static_cast<HRESULT>(slot));
            EXPECT_EQ(reply.object, 42u);
            EXPECT_EQ(reply.result, std::vector<std::uint8_t>(args.rbegin(), args.rend()));
            ++slot;
        }
        Request criacao;
        criacao.kind = RequestKind::Create;
        criacao.clsid = kClasse;
        EXPECT_EQ(session->Send(criacao).hr, 0);

        std::lock_guard lock(registro_->mutex);
        ASSERT_EQ(registro_->pedidos.size(), 4u);
        EXPECT_EQ(registro_->pedidos[2].args, grande);
        EXPECT_EQ(registro_->pedidos[1].iid, kClasse);
        EXPECT_EQ(registro_->pedidos[1].object, 41u);
        EXPECT_EQ(registro_->pedidos[3].kind, RequestKind::Create);
        EXPECT_EQ(registro_->pedidos[3].clsid, kClasse);
        for (const DWORD thread : registro_->threads)
            EXPECT_EQ(thread, servidor);
    }
}

TEST_F(ComLocalTransportTest, TheEndOfAClientsSessionReachesItsHandler)
{
    std::unique_ptr<Listener> listener;
    ASSERT_EQ(Listen(kClasse, std::nullopt, Fabrica(), listener), S_OK);
    std::unique_ptr<Session> primeira, segunda;
    ASSERT_EQ(ConnectLocal(kClasse, primeira), S_OK);
    ASSERT_EQ(ConnectLocal(kClasse, segunda), S_OK);
    EXPECT_EQ(primeira->Send(Chamada(1, {})).hr, 1);
    EXPECT_EQ(segunda->Send(Chamada(2, {})).hr, 2);

    primeira.reset();
    EXPECT_TRUE(registro_->Espera([&] { return registro_->encerradas == 1; }));
    EXPECT_EQ(segunda->Send(Chamada(3, {})).hr, 3);

    // Stopping the listener ends the sessions left; their clients see a broken session.
    listener.reset();
    EXPECT_TRUE(registro_->Espera([&] { return registro_->encerradas == 2; }));
    EXPECT_EQ(segunda->Send(Chamada(4, {})).hr, RPC_S_SERVER_UNAVAILABLE_HR);
    EXPECT_TRUE(segunda->Broken());
}

TEST_F(ComLocalTransportTest, OversizedMalformedAndGarbageFramesEndOnlyTheirSession)
{
    std::unique_ptr<Listener> listener;
    ASSERT_EQ(Listen(kClasse, std::nullopt, Fabrica(), listener), S_OK);
    std::unique_ptr<Session> boa;
    ASSERT_EQ(ConnectLocal(kClasse, boa), S_OK);

    const auto encerra = [&](const std::vector<std::uint8_t>& bytes) {
        UniqueFd fd = Bruta();
        ASSERT_TRUE(fd);
        ASSERT_EQ(::send(fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        // The server closes the connection without answering.
        char resto = 0;
        EXPECT_EQ(::recv(fd.Get(), &resto, 1, 0), 0);
    };
    const auto comprimento = [](std::uint32_t n) {
        std::vector<std::uint8_t> bytes(4);
        std::memcpy(bytes.data(), &n, 4);
        return bytes;
    };
    encerra(comprimento(static_cast<std::uint32_t>(kMaxMessageBytes) + 1));   // beyond the limit
    encerra(comprimento(0xFFFFFFFFu));
    encerra(comprimento(3));                                                     // shorter than a head
    EXPECT_TRUE(registro_->Espera([&] { return registro_->encerradas == 3; }));

    // An unknown kind of request is answered E_INVALIDARG and the session goes on.
    {
        UniqueFd fd = Bruta();
        std::vector<std::uint8_t> quadro = comprimento(45);
        quadro.resize(4 + 45);
        quadro[4] = 9;
        ASSERT_EQ(::send(fd.Get(), quadro.data(), quadro.size(), MSG_NOSIGNAL), 49);
        std::uint8_t resposta[16];
        ASSERT_EQ(::recv(fd.Get(), resposta, sizeof resposta, MSG_WAITALL), 16);
        HRESULT hr = 0;
        std::memcpy(&hr, resposta + 4, 4);
        EXPECT_EQ(hr, E_INVALIDARG);
    }

    // A bounded fuzz run: random bytes on many connections never reach a handler as a
    // request nor harm the server.
    std::mt19937 gerador(19);
    for (int i = 0; i < 200; ++i) {
        UniqueFd fd = Bruta();
        std::vector<std::uint8_t> lixo(gerador() % 200);
        for (auto& byte : lixo)
            byte = static_cast<std::uint8_t>(gerador());
        if (lixo.size() >= 4) {   // a length the limit takes would wait for its frame's end
            const std::uint32_t grande = 0x80000000u | gerador();
            std::memcpy(lixo.data(), &grande, 4);
        }
        ::send(fd.Get(), lixo.data(), lixo.size(), MSG_NOSIGNAL);
    }
    EXPECT_EQ(boa->Send(Chamada(7, {9, 8})).hr, 7);
    std::lock_guard lock(registro_->mutex);
    EXPECT_EQ(registro_->pedidos.size(), 1u);   // the good call only: the unknown kind reached none either
}

// Sets the bound of incomplete frames for the listeners a test starts; the usual one after.
class LimiteDeQuadro {
public:
    explicit LimiteDeQuadro(std::chrono::milliseconds limite) { SetIncompleteFrameBound(limite); }
    ~LimiteDeQuadro() { SetIncompleteFrameBound(kIncompleteFrameMs); }
    LimiteDeQuadro(const LimiteDeQuadro&) = delete;
    LimiteDeQuadro& operator=(const LimiteDeQuadro&) = delete;
};

// The head of a call's frame whose arguments are `argumentos` bytes long, and those bytes.
std::vector<std::uint8_t> QuadroDeChamada(std::uint32_t argumentos)
{
    const std::uint32_t tamanho = 45 + argumentos;
    std::vector<std::uint8_t> quadro(4 + tamanho);
    std::memcpy(quadro.data(), &tamanho, 4);
    quadro[4] = static_cast<std::uint8_t>(RequestKind::Call);
    return quadro;
}

// Clients that stopped halfway through a frame (in its length, in its head, in its
// arguments) do not hold up another client's calls, on the serving thread of the process's
// apartment; the bytes each sent stay its own, so a frame finished later is answered.
TEST_F(ComLocalTransportTest, AClientStoppedHalfwayThroughAFrameHoldsUpNoOther)
{
    const LimiteDeQuadro longo(std::chrono::minutes(10));   // none of them ends while the test runs
    const Apartamento apartamento;
    const DWORD servidor = apartamento.Id();
    {
        std::unique_ptr<Listener> listener;
        ASSERT_EQ(Listen(kClasse, std::nullopt, Fabrica(), listener, servidor), S_OK);
        const std::vector<std::uint8_t> quadro = QuadroDeChamada(100000);
        std::vector<UniqueFd> parados;
        for (const std::size_t enviados : {std::size_t{2}, std::size_t{20}, std::size_t{4 + 45 + 70000}}) {
            parados.push_back(Bruta());
            ASSERT_EQ(::send(parados.back().Get(), quadro.data(), enviados, MSG_NOSIGNAL),
                      static_cast<ssize_t>(enviados));
        }
        std::unique_ptr<Session> boa;
        ASSERT_EQ(ConnectLocal(kClasse, boa), S_OK);
        for (std::uint32_t slot = 1; slot <= 3; ++slot)
            EXPECT_EQ(boa->Send(Chamada(slot, {1, 2, 3})).hr, static_cast<HRESULT>(slot));
        {
            std::lock_guard lock(registro_->mutex);
            EXPECT_EQ(registro_->encerradas, 0) << "a stopped client's session ended before the others were served";
            EXPECT_EQ(registro_->pedidos.size(), 3u);
        }

        // The last one sends the rest of its frame: its call is answered.
        const std::size_t jaEnviados = 4 + 45 + 70000;
        ASSERT_EQ(::send(parados.back().Get(), quadro.data() + jaEnviados, quadro.size() - jaEnviados, MSG_NOSIGNAL),
                  static_cast<ssize_t>(quadro.size() - jaEnviados));
        std::uint8_t resposta[16];
        ASSERT_EQ(::recv(parados.back().Get(), resposta, sizeof resposta, MSG_WAITALL), 16);
        std::uint32_t tamanho = 0;
        std::memcpy(&tamanho, resposta, 4);
        EXPECT_EQ(tamanho, 12u + 100000u);
        std::lock_guard lock(registro_->mutex);
        ASSERT_EQ(registro_->pedidos.size(), 4u);
        EXPECT_EQ(registro_->pedidos[3].args.size(), 100000u);
        for (const DWORD thread : registro_->threads)
            EXPECT_EQ(thread, servidor);
    }
}

// A frame that is not whole within the bound after its first bytes came ends its session,
// whether its client stopped or goes on sending a byte now and then; the other clients go on.
TEST_F(ComLocalTransportTest, AFrameNotWholeWithinTheBoundEndsItsSession)
{
    const LimiteDeQuadro curto(300ms);
    std::unique_ptr<Listener> listener;
    ASSERT_EQ(Listen(kClasse, std::nullopt, Fabrica(), listener), S_OK);
    std::unique_ptr<Session> boa;
    ASSERT_EQ(ConnectLocal(kClasse, boa), S_OK);
    const std::vector<std::uint8_t> quadro = QuadroDeChamada(2000);

    UniqueFd parado = Bruta();
    ASSERT_EQ(::send(parado.Get(), quadro.data(), 30, MSG_NOSIGNAL), 30);
    char resto = 0;
    EXPECT_EQ(::recv(parado.Get(), &resto, 1, 0), 0) << "the server closes the stopped client's connection";

    // One byte at a time, each after waiting a while for the server to close the connection.
    UniqueFd gotejando = Bruta();
    std::size_t enviados = 0;
    bool fechada = false;
    while (!fechada && enviados < quadro.size()) {
        if (::send(gotejando.Get(), quadro.data() + enviados, 1, MSG_NOSIGNAL) != 1) {
            // Closed between two looks: the send finds the connection gone.
            fechada = errno == EPIPE || errno == ECONNRESET;
            break;
        }
        ++enviados;
        pollfd vigia{gotejando.Get(), POLLIN | POLLRDHUP, 0};
        fechada = ::poll(&vigia, 1, 50) == 1;
    }
    EXPECT_TRUE(fechada);
    EXPECT_LT(enviados, quadro.size());
    EXPECT_TRUE(registro_->Espera([&] { return registro_->encerradas == 2; }));

    EXPECT_EQ(boa->Send(Chamada(6, {})).hr, 6);
    std::lock_guard lock(registro_->mutex);
    EXPECT_EQ(registro_->pedidos.size(), 1u);
}

// Sets the bound of replies not taken for the listeners a test starts; the usual one after.
class LimiteDeResposta {
public:
    explicit LimiteDeResposta(std::chrono::milliseconds limite) { SetReplyNotTakenBound(limite); }
    ~LimiteDeResposta() { SetReplyNotTakenBound(kReplyNotTakenMs); }
    LimiteDeResposta(const LimiteDeResposta&) = delete;
    LimiteDeResposta& operator=(const LimiteDeResposta&) = delete;
};

// `vezes` whole call frames with arguments of `argumentos` bytes, one after the other.
std::vector<std::uint8_t> Chamadas(std::size_t vezes, std::uint32_t argumentos)
{
    const std::vector<std::uint8_t> uma = QuadroDeChamada(argumentos);
    std::vector<std::uint8_t> todas;
    for (std::size_t i = 0; i < vezes; ++i)
        todas.insert(todas.end(), uma.begin(), uma.end());
    return todas;
}

// A client that goes on calling without reading a reply: the server keeps the replies that
// the socket does not take apart, serves another client meanwhile, and ends the session once
// more than kMaxUnsentBytes of them wait, not before.
TEST_F(ComLocalTransportTest, AClientThatCallsOnWithoutReadingIsEndedPastTheBoundOfUnsentReplies)
{
    std::unique_ptr<Listener> listener;
    ASSERT_EQ(Listen(kClasse, std::nullopt, Fabrica(), listener), S_OK);
    std::unique_ptr<Session> boa;
    ASSERT_EQ(ConnectLocal(kClasse, boa), S_OK);

    constexpr std::uint32_t kArgumentos = 1000;   // a reply of 16 + 1000 bytes each
    const std::vector<std::uint8_t> chamadas = Chamadas(4000, kArgumentos);
    UniqueFd surdo = Bruta();
    std::size_t enviados = 0;
    bool servida = false;
    bool encerrada = false;
    const auto fim = std::chrono::steady_clock::now() + 20s;
    while (!encerrada && enviados < chamadas.size() && std::chrono::steady_clock::now() < fim) {
        pollfd vigia{surdo.Get(), POLLOUT | POLLRDHUP, 0};
        ::poll(&vigia, 1, 100);
        if (vigia.revents & (POLLRDHUP | POLLHUP | POLLERR)) {
            encerrada = true;
            break;
        }
        const ssize_t foram = ::send(surdo.Get(), chamadas.data() + enviados,
                                     std::min<std::size_t>(chamadas.size() - enviados, 65536),
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
        if (foram > 0)
            enviados += static_cast<std::size_t>(foram);
        else if (foram < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            encerrada = true;
        // Once the socket holds more replies than it takes, another client calls.
        if (!servida && enviados > 400 * (4 + 45 + kArgumentos)) {
            EXPECT_EQ(boa->Send(Chamada(5, {1})).hr, 5);
            servida = true;
        }
    }
    EXPECT_TRUE(servida);
    EXPECT_TRUE(registro_->Espera([&] { return registro_->encerradas == 1; })) << "sent " << enviados;
    std::lock_guard lock(registro_->mutex);
    EXPECT_GT((registro_->pedidos.size() - 1) * (16 + kArgumentos), kMaxUnsentBytes);
}

// A client that called some hundreds of times and reads nothing: another client is served at
// once, and the session ends when the socket has taken nothing of its replies for the bound.
TEST_F(ComLocalTransportTest, RepliesNotTakenWithinTheBoundEndTheirSession)
{
    const LimiteDeResposta curto(3s);
    std::unique_ptr<Listener> listener;
    ASSERT_EQ(Listen(kClasse, std::nullopt, Fabrica(), listener), S_OK);
    std::unique_ptr<Session> boa;
    ASSERT_EQ(ConnectLocal(kClasse, boa), S_OK);

    const std::vector<std::uint8_t> chamadas = Chamadas(400, 1000);   // some 400 KB of replies, under the bound
    UniqueFd surdo = Bruta();
    std::size_t enviados = 0;
    for (int vez = 0; vez < 1000 && enviados < chamadas.size(); ++vez) {
        pollfd vigia{surdo.Get(), POLLOUT, 0};
        ::poll(&vigia, 1, 10);
        const ssize_t foram = ::send(surdo.Get(), chamadas.data() + enviados, chamadas.size() - enviados,
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
        if (foram > 0)
            enviados += static_cast<std::size_t>(foram);
    }
    ASSERT_EQ(enviados, chamadas.size());
    EXPECT_TRUE(registro_->Espera([&] { return registro_->pedidos.size() >= 300; }));
    EXPECT_EQ(boa->Send(Chamada(8, {})).hr, 8);
    {
        std::lock_guard lock(registro_->mutex);
        EXPECT_EQ(registro_->encerradas, 0) << "the other client was served only once this session ended";
    }
    EXPECT_TRUE(registro_->Espera([&] { return registro_->encerradas == 1; }));
    EXPECT_EQ(boa->Send(Chamada(9, {})).hr, 9);
}

// A long call can learn that its client went away meanwhile: the only news a waiting
// client's socket brings is the end of its session.
TEST_F(ComLocalTransportTest, ALongCallSeesItsClientGo)
{
    struct Visto {
        bool emChamada = false;
        bool ausenteNoInicio = true;
        bool ausenteDepois = false;
        std::promise<void> acabou;
    };
    auto visto = std::make_shared<Visto>();
    auto comecou = std::make_shared<std::promise<void>>();
    class Vigia final : public SessionHandler {
    public:
        Vigia(std::shared_ptr<Visto> visto, std::shared_ptr<std::promise<void>> comecou)
            : visto_(std::move(visto)), comecou_(std::move(comecou))
        {
        }
        void Handle(Request, std::function<void(Reply)> done) override
        {
            visto_->emChamada = InCall();
            visto_->ausenteNoInicio = CallerHungUp();
            comecou_->set_value();
            const auto limite = std::chrono::steady_clock::now() + 10s;
            while (!CallerHungUp() && std::chrono::steady_clock::now() < limite)
                std::this_thread::sleep_for(5ms);
            visto_->ausenteDepois = CallerHungUp();
            visto_->acabou.set_value();
            done(Reply{});
        }
        void Ended() override {}

    private:
        std::shared_ptr<Visto> visto_;
        std::shared_ptr<std::promise<void>> comecou_;
    };
    std::unique_ptr<Listener> listener;
    ASSERT_EQ(Listen(kClasse, std::nullopt, [&] { return std::make_shared<Vigia>(visto, comecou); }, listener),
              S_OK);
    EXPECT_FALSE(InCall());
    EXPECT_FALSE(CallerHungUp());

    UniqueFd fd = Bruta();
    ASSERT_TRUE(fd);
    std::vector<std::uint8_t> quadro(4 + 45);
    const std::uint32_t tamanho = 45;
    std::memcpy(quadro.data(), &tamanho, 4);
    quadro[4] = static_cast<std::uint8_t>(RequestKind::Call);
    ASSERT_EQ(::send(fd.Get(), quadro.data(), quadro.size(), MSG_NOSIGNAL), 49);
    ASSERT_EQ(comecou->get_future().wait_for(10s), std::future_status::ready);
    std::this_thread::sleep_for(100ms);   // the call runs on while its client waits
    auto acabou = visto->acabou.get_future();
    fd.Reset();   // the client goes
    ASSERT_EQ(acabou.wait_for(20s), std::future_status::ready);

    EXPECT_TRUE(visto->emChamada);
    EXPECT_FALSE(visto->ausenteNoInicio);
    EXPECT_TRUE(visto->ausenteDepois);
}

TEST_F(ComLocalTransportTest, OneListenerServesAClassAndASuspendedOneLetsAnotherTakeIt)
{
    std::unique_ptr<Listener> primeiro, segundo;
    ASSERT_EQ(Listen(kClasse, std::nullopt, Fabrica(), primeiro), S_OK);
    EXPECT_EQ(Listen(kClasse, std::nullopt, Fabrica(), segundo), CO_E_OBJISREG);

    primeiro->Suspend();
    std::unique_ptr<Session> session;
    EXPECT_EQ(ConnectLocal(kClasse, session), RPC_S_SERVER_UNAVAILABLE_HR);
    ASSERT_EQ(Listen(kClasse, std::nullopt, Fabrica(), segundo), S_OK);
    EXPECT_EQ(primeiro->Resume(), CO_E_OBJISREG);
    ASSERT_EQ(ConnectLocal(kClasse, session), S_OK);
    EXPECT_EQ(session->Send(Chamada(5, {})).hr, 5);
}

}   // namespace
