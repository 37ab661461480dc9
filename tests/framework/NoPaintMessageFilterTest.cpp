/*
 * Checks that QKSetNoPaintMessageFilter gives the calling thread a registered COM message filter
 * with its dialogs off, replacing and deleting the one before. The filter belongs to the thread,
 * so each test body runs on a new thread that starts with no apartment and no filter. A thread
 * that never initialized COM must be left as it was.
 */
#include "framework/NoPaintMessageFilter.h"

#include "platform/com/Activation.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// A filter the thread had before; notes its deletion.
class FiltroAnterior : public COleMessageFilter {
public:
    // Keeps only a reference, so the flag must outlive the filter; in the test it is a local
    // declared before it.
    explicit FiltroAnterior(bool& apagado) : apagado_(apagado) {}
    ~FiltroAnterior() override { apagado_ = true; }

private:
    bool& apagado_;
};

// Runs `f` on a new thread (each test starts from a thread with no filter and no apartment).
template <class F>
void NumaThread(F&& f)
{
    std::thread thread(std::forward<F>(f));
    // Joined before returning, so lambdas may capture the caller's locals by reference. An ASSERT
    // that fails inside ends the lambda only, not the test around it.
    thread.join();
}

TEST(QKSetNoPaintMessageFilter, ReplacesTheThreadsFilterWithARegisteredQuietOne)
{
    NumaThread([] {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        bool apagado = false;
        auto anterior = std::make_unique<FiltroAnterior>(apagado);
        ASSERT_TRUE(anterior->Register());
        // Ownership passes to the thread here, so the test can follow the old filter only through
        // the flag.
        qk::com::SetThreadMessageFilter(std::move(anterior));

        QKSetNoPaintMessageFilter();

        EXPECT_TRUE(apagado) << "the old filter is deleted";
        auto* filtro = dynamic_cast<CNoPaintMessageFilter*>(qk::com::ThreadMessageFilter());
        ASSERT_NE(filtro, nullptr);
        EXPECT_EQ(qk::com::RegisteredMessageFilter(), filtro);
        EXPECT_FALSE(filtro->IsBusyDialogEnabled());
        EXPECT_FALSE(filtro->IsNotRespondingDialogEnabled());
        MSG pintura{};
        pintura.message = 0x000F;   // WM_PAINT
        EXPECT_EQ(filtro->OnMessagePending(&pintura), FALSE);

        // Replaces the filter again, so filtro must not be used from here on.
        QKSetNoPaintMessageFilter();
        EXPECT_NE(qk::com::ThreadMessageFilter(), nullptr);
        EXPECT_EQ(qk::com::RegisteredMessageFilter(), qk::com::ThreadMessageFilter()) << "called again: a new one";
        // The filter is removed while COM is still initialized on this thread, before
        // CoUninitialize.
        qk::com::SetThreadMessageFilter(nullptr);
        EXPECT_EQ(qk::com::RegisteredMessageFilter(), nullptr) << "deleting it revokes it";
        CoUninitialize();
    });
}

TEST(QKSetNoPaintMessageFilter, AThreadWithoutAThreadObjectIsLeftAlone)
{
    NumaThread([] {
        // CoInitialize is left out on purpose: without it the call must do nothing.
        QKSetNoPaintMessageFilter();
        EXPECT_EQ(qk::com::ThreadMessageFilter(), nullptr);
        EXPECT_EQ(qk::com::RegisteredMessageFilter(), nullptr);
    });
}

TEST(QKSetNoPaintMessageFilter, EachThreadHasItsOwnFilter)
{
    NumaThread([] {
        // The first test uses CoInitialize; this one shows that a thread of the multithreaded
        // apartment gets a filter too.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        QKSetNoPaintMessageFilter();
        COleMessageFilter* desta = qk::com::ThreadMessageFilter();
        ASSERT_NE(desta, nullptr);
        // The inner thread looks while the outer filter is still set, so a filter shared by the
        // process would be seen there.
        NumaThread([] { EXPECT_EQ(qk::com::ThreadMessageFilter(), nullptr); });
        EXPECT_EQ(qk::com::ThreadMessageFilter(), desta);
        CoUninitialize();
    });
}

}   // namespace
