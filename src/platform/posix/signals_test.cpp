#include "platform/posix/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace qolt {
namespace {

// Linux's C library adds its restorer flag to every action it installs.
constexpr int RESTORER_FLAG = 0x04000000;
// How many actions other than the default the game keeps.
constexpr int KEPT_ACTIONS = 16;

void host_handler(int /*signal*/) {}

struct Found {
    int signal;
    struct sigaction action;
};

struct sigaction action_of(void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    if (handler != SIG_DFL && handler != SIG_IGN) sigaddset(&action.sa_mask, SIGUSR1);
    action.sa_flags = flags;
    return action;
}

struct sigaction now_of(int signal) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now;
}

void expect_as_found(const Found& found) {
    SCOPED_TRACE(found.signal);
    const struct sigaction now = now_of(found.signal);
    EXPECT_EQ(now.sa_handler, found.action.sa_handler);
    EXPECT_EQ(now.sa_flags & ~RESTORER_FLAG, found.action.sa_flags);
    EXPECT_EQ(sigismember(&now.sa_mask, SIGUSR1), sigismember(&found.action.sa_mask, SIGUSR1));
}

// As at the start of a process: not signal(), which leaves flags and a mask behind.
void to_default(int signal) {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigaction(signal, &plain, nullptr);
}

std::vector<Found> set_actions(const std::vector<Found>& wanted) {
    for (const Found& f : wanted) ::sigaction(f.signal, &f.action, nullptr);
    return wanted;
}

// Default, ignored and handled by the host: each is there again once the game lets go,
// whether it was kept or is the default that needs no keeping.
TEST(Signals, EveryActionFoundIsGivenBack) {
    const std::vector<Found> found = set_actions({
        {SIGUSR1, action_of(SIG_DFL, 0)},
        {SIGUSR2, action_of(SIG_IGN, 0)},
        {SIGALRM, action_of(host_handler, SA_RESTART)},
        {SIGTERM, action_of(SIG_DFL, 0)},
        {SIGSEGV, action_of(host_handler, SA_NODEFER)},
        {SIGPIPE, action_of(SIG_IGN, 0)},
        {SIGRTMIN, action_of(host_handler, 0)},
        {SIGRTMAX, action_of(SIG_DFL, 0)},
    });
    std::string error;
    const struct termios saved {};
    ASSERT_TRUE(signals::prepare(-1, -1, saved, error)) << error;
    signals::install_handlers();
    EXPECT_NE(now_of(SIGUSR1).sa_handler, SIG_DFL);
    EXPECT_NE(now_of(SIGALRM).sa_handler, host_handler);
    EXPECT_EQ(now_of(SIGUSR2).sa_handler, SIG_IGN);
    signals::uninstall();
    for (const Found& f : found) expect_as_found(f);
    for (const Found& f : found) to_default(f.signal);
}

// With more handlers found than the game keeps, the ones it cannot keep stay in place for
// the whole session, and every one is the host's again afterwards.
TEST(Signals, HandlersBeyondWhatIsKeptStayTheHosts) {
    std::vector<Found> wanted;
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        wanted.push_back({signal, action_of(host_handler, 0)});
    ASSERT_GT(wanted.size(), static_cast<std::size_t>(KEPT_ACTIONS));
    const std::vector<Found> found = set_actions(wanted);
    std::string error;
    const struct termios saved {};
    ASSERT_TRUE(signals::prepare(-1, -1, saved, error)) << error;
    signals::install_handlers();
    int kept_by_the_host = 0;
    for (const Found& f : found) kept_by_the_host += now_of(f.signal).sa_handler == host_handler;
    // Other signals' actions may hold entries too (a sanitizer's handlers): at least those
    // beyond the table stay the host's, and the game still takes some.
    EXPECT_GE(kept_by_the_host, static_cast<int>(found.size()) - KEPT_ACTIONS);
    EXPECT_LT(kept_by_the_host, static_cast<int>(found.size()));
    signals::uninstall();
    for (const Found& f : found) expect_as_found(f);
    for (const Found& f : found) to_default(f.signal);
}

// A signal that comes while the terminal is being taken waits for the handlers instead of
// finding none, and nothing stays held back afterwards.
TEST(Signals, ASignalThatComesWhileTheHandlersGoInIsHandledOnceTheyAre) {
    std::string error;
    const struct termios saved {};
    ASSERT_TRUE(signals::prepare(-1, -1, saved, error)) << error;
    ::raise(SIGTERM);  // with SIGTERM's own action, the end of the tests
    EXPECT_EQ(signals::exit_signal(), 0);
    signals::install_handlers();
    EXPECT_EQ(signals::exit_signal(), SIGTERM);
    signals::uninstall();
    sigset_t now;
    ::sigprocmask(SIG_BLOCK, nullptr, &now);
    EXPECT_EQ(sigismember(&now, SIGTERM), 0);
}

}  // namespace
}  // namespace qolt
