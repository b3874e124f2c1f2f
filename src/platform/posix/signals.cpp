#include "platform/posix/signals.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace qolt::signals {
namespace {

constexpr std::array EXIT_SIGNALS{SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array CRASH_SIGNALS{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The others that end the process by default and that the game has no use for: they give
// the terminal back as a crash does.
constexpr std::array OTHER_FATAL_SIGNALS{SIGALRM,   SIGUSR1, SIGUSR2, SIGPIPE, SIGPROF,
                                         SIGVTALRM, SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP};

// What the handlers share with the session. They only set these and wake the wait.
volatile std::sig_atomic_t g_exit_signal = 0;
volatile std::sig_atomic_t g_stop_requested = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_resized = 0;
int g_wake_read = -1;
int g_wake_write = -1;

// What a crash needs to give the terminal back from inside its handler.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> g_terminal_taken{false};
int g_termios_fd = -1;
int g_output_fd = -1;
struct termios g_saved_termios {};
struct CrashBytes {
    std::array<char, 64> bytes{};
    std::size_t size = 0;
};
// Two copies, so that a crash never reads one half rewritten.
std::array<CrashBytes, 2> g_crash_bytes{};
std::atomic<int> g_crash_bytes_active{0};

// The actions found before the game's, kept only where they are not the default: after an
// exec only an ignored signal can be anything else (or a sanitizer's handler, in a test), so
// a few entries do, and the pages of a table for every signal are never touched.
struct SavedAction {
    int signal = 0;
    struct sigaction action {};
};
constexpr std::size_t MAX_SAVED_ACTIONS = 16;
std::array<SavedAction, MAX_SAVED_ACTIONS> g_saved_actions{};
// Counted up only once an entry is whole, so that a handler reads none half written.
std::atomic<std::size_t> g_saved_count{0};
// Some systems give one signal two names: it is handled, and given back, once.
std::array<bool, NSIG> g_installed{};

// Where the crash handlers run: a stack too small for the game (a low ulimit -s) is
// exhausted when its SIGSEGV comes, and a handler on it would die before the terminal is
// given back. Mapped apart, not among the program's data: its pages are touched only by a
// crash, and there it would push the globals after it onto a page of their own.
constexpr std::size_t CRASH_STACK_SIZE = 64 * 1024;
void* g_crash_stack = nullptr;
stack_t g_stack_before{};

// The signal mask before the handled signals were held back, while they are.
sigset_t g_mask_before{};
bool g_held = false;

void release_held() {
    if (g_held) ::sigprocmask(SIG_SETMASK, &g_mask_before, nullptr);
    g_held = false;
}

struct sigaction default_action() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    return action;
}

// No handler runs for a default action, so its flags and mask change nothing: the C
// library's own flag (SA_RESTORER), set on every action it installs, included.
bool is_default(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

// Safe in a handler: it only reads.
struct sigaction previous_action(int signal) {
    const std::size_t count = g_saved_count.load();
    for (std::size_t i = 0; i < count; ++i)
        if (g_saved_actions[i].signal == signal) return g_saved_actions[i].action;
    return default_action();
}

void wake_the_wait() {
    const int saved_errno = errno;
    const char byte = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(g_wake_write, &byte, 1);
    errno = saved_errno;
}

void on_exit_signal(int signal) {
    if (g_exit_signal == 0) g_exit_signal = signal;
    wake_the_wait();
}

void on_stop_signal(int /*signal*/) {
    g_stop_requested = 1;
    wake_the_wait();
}

void on_continue_signal(int /*signal*/) {
    // A stop asked for before it is overtaken: whoever sent both wants the game to run.
    g_stop_requested = 0;
    g_continued = 1;
    wake_the_wait();
}

void on_resize_signal(int /*signal*/) {
    g_resized = 1;
    wake_the_wait();
}

void on_crash_signal(int signal) {
    if (g_terminal_taken.exchange(false)) {
        const auto active = static_cast<std::size_t>(g_crash_bytes_active.load());
        const CrashBytes& restore = g_crash_bytes[active];
        [[maybe_unused]] const ssize_t written =
            ::write(g_output_fd, restore.bytes.data(), restore.size);
        // TCSANOW: a terminal that has stopped reading would never let TCSAFLUSH return.
        ::tcsetattr(g_termios_fd, TCSANOW, &g_saved_termios);
        ::tcflush(g_termios_fd, TCIFLUSH);
    }
    // The previous handler (a sanitizer's, or the default action) has the last word.
    struct sigaction previous = previous_action(signal);
    if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
    ::sigaction(signal, &previous, nullptr);
    ::raise(signal);
}

struct sigaction handler_action(void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // The stop's and the continue's handlers never cut into each other, so that the flags
    // they leave keep the order the signals came in.
    sigaddset(&action.sa_mask, SIGTSTP);
    sigaddset(&action.sa_mask, SIGCONT);
    action.sa_flags = flags;
    return action;
}

void set_handler(int signal, void (*handler)(int), int flags) {
    const struct sigaction action = handler_action(handler, flags);
    ::sigaction(signal, &action, nullptr);
}

// Installed and asked in one call, with every signal blocked (see install): an action that
// must stay is put back before any signal can find the game's handler in its place.
void install_one(int signal, void (*handler)(int), int flags) {
    if (signal <= 0 || signal >= NSIG || g_installed[static_cast<std::size_t>(signal)]) return;
    const struct sigaction action = handler_action(handler, flags);
    struct sigaction previous {};
    if (::sigaction(signal, &action, &previous) != 0) return;
    const auto put_back = [&] { ::sigaction(signal, &previous, nullptr); };
    if (!is_default(previous)) {
        const std::size_t count = g_saved_count.load();
        if (count == MAX_SAVED_ACTIONS) {
            put_back();  // nowhere to keep it: the action found stays
            return;
        }
        g_saved_actions[count] = SavedAction{signal, previous};
        g_saved_count.store(count + 1);
    }
    g_installed[static_cast<std::size_t>(signal)] = true;
    // A signal ignored by whoever started us (nohup, a shell without job control) stays so;
    // ignoring it again also drops one that came meanwhile, as if it had never been caught.
    const bool may_ignore =
        signal != SIGCONT && signal != SIGWINCH &&
        std::find(CRASH_SIGNALS.begin(), CRASH_SIGNALS.end(), signal) == CRASH_SIGNALS.end();
    if (may_ignore && (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN)
        put_back();
}

void uninstall_one(int signal) {
    if (signal <= 0 || signal >= NSIG || !g_installed[static_cast<std::size_t>(signal)]) return;
    const struct sigaction previous = previous_action(signal);
    ::sigaction(signal, &previous, nullptr);
    g_installed[static_cast<std::size_t>(signal)] = false;
}

// Calls `each` with every signal that ends the process by default and that the game
// does not use: the list above and the real-time signals.
template <typename Each>
void for_other_fatal_signals(Each each) {
    for (int signal : OTHER_FATAL_SIGNALS) each(signal);
        // Those that only some systems have, where they end a process by default (SIGPWR is
        // ignored by default elsewhere).
#ifdef SIGPOLL
    each(SIGPOLL);
#endif
#ifdef SIGEMT
    each(SIGEMT);
#endif
#ifdef SIGSTKFLT
    each(SIGSTKFLT);
#endif
#if defined(SIGPWR) && defined(__linux__)
    each(SIGPWR);
#endif
#ifdef SIGLOST
    each(SIGLOST);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
#endif
}

// Calls `each(signal, handler, flags)` for every signal the game handles.
template <typename Each>
void for_handled_signals(Each each) {
    // No SA_RESTART: an exit signal ends a write or a drain that waits on the terminal.
    for (int signal : EXIT_SIGNALS) each(signal, on_exit_signal, 0);
    for (int signal : CRASH_SIGNALS) each(signal, on_crash_signal, SA_ONSTACK);
    for_other_fatal_signals([&each](int signal) { each(signal, on_crash_signal, SA_ONSTACK); });
    each(SIGTSTP, on_stop_signal, SA_RESTART);
    each(SIGCONT, on_continue_signal, SA_RESTART);
    each(SIGWINCH, on_resize_signal, SA_RESTART);
}

// Non-blocking, so that a handler never waits on a full pipe; close-on-exec, so that no
// child inherits it. In one call where the system has pipe2().
bool make_wake_pipe(std::array<int, 2>& fds) {
#ifdef QOLT_HAVE_PIPE2
    return ::pipe2(fds.data(), O_NONBLOCK | O_CLOEXEC) == 0;
#else
    if (::pipe(fds.data()) != 0) return false;
    for (const int fd : fds) {
        const int status = ::fcntl(fd, F_GETFL);
        const int descriptor = ::fcntl(fd, F_GETFD);
        if (status < 0 || descriptor < 0 || ::fcntl(fd, F_SETFL, status | O_NONBLOCK) != 0 ||
            ::fcntl(fd, F_SETFD, descriptor | FD_CLOEXEC) != 0) {
            const int saved_errno = errno;
            ::close(fds[0]);
            ::close(fds[1]);
            errno = saved_errno;
            return false;
        }
    }
    return true;
#endif
}

bool take(volatile std::sig_atomic_t& flag) {
    if (flag == 0) return false;
    flag = 0;
    return true;
}

}  // namespace

bool prepare(int termios_fd, int output_fd, const struct termios& saved, std::string& error) {
    std::array<int, 2> pipe_fds{-1, -1};
    if (!make_wake_pipe(pipe_fds)) {
        error = std::string("cannot set up the terminal: ") + std::strerror(errno);
        return false;
    }
    g_wake_read = pipe_fds[0];
    g_wake_write = pipe_fds[1];
    g_exit_signal = 0;
    g_stop_requested = 0;
    g_continued = 0;
    g_resized = 0;
    g_termios_fd = termios_fd;
    g_output_fd = output_fd;
    g_saved_termios = saved;
    sigset_t handled;
    sigemptyset(&handled);
    for_handled_signals(
        [&handled](int signal, auto /*handler*/, int /*flags*/) { sigaddset(&handled, signal); });
    g_held = ::sigprocmask(SIG_BLOCK, &handled, &g_mask_before) == 0;
    return true;
}

void install_handlers() {
    void* stack = ::mmap(nullptr, CRASH_STACK_SIZE, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack != MAP_FAILED) {
        stack_t crash_stack{};
        crash_stack.ss_sp = stack;
        crash_stack.ss_size = CRASH_STACK_SIZE;
        if (::sigaltstack(&crash_stack, &g_stack_before) == 0) {
            g_crash_stack = stack;
        } else {
            ::munmap(stack, CRASH_STACK_SIZE);
        }
    }
    for_handled_signals(install_one);
    release_held();
}

void uninstall() {
    release_held();
    for_handled_signals([](int signal, auto /*handler*/, int /*flags*/) { uninstall_one(signal); });
    g_saved_count.store(0);
    if (g_crash_stack != nullptr) {
        ::sigaltstack(&g_stack_before, nullptr);
        ::munmap(g_crash_stack, CRASH_STACK_SIZE);
        g_crash_stack = nullptr;
    }
    for (int* fd : {&g_wake_read, &g_wake_write}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

int wake_fd() { return g_wake_read; }

void drain() {
    std::array<char, 64> sink{};
    while (::read(g_wake_read, sink.data(), sink.size()) > 0) {
    }
}

int exit_signal() { return g_exit_signal; }
bool stop_requested() { return g_stop_requested != 0; }

void request_stop() { g_stop_requested = 1; }
bool take_continue() { return take(g_continued); }
bool take_resize() { return take(g_resized); }

void set_terminal_taken(bool taken) { g_terminal_taken = taken; }

void set_crash_bytes(std::string_view bytes) {
    const int next = 1 - g_crash_bytes_active.load();
    CrashBytes& spare = g_crash_bytes[static_cast<std::size_t>(next)];
    spare.size = std::min(bytes.size(), spare.bytes.size());
    std::memcpy(spare.bytes.data(), bytes.data(), spare.size);
    g_crash_bytes_active.store(next);
}

void stop_now() {
    sigset_t stop_and_continue;
    sigemptyset(&stop_and_continue);
    sigaddset(&stop_and_continue, SIGTSTP);
    sigaddset(&stop_and_continue, SIGCONT);
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &stop_and_continue, &before);
    // A continue since the stop was asked for, handled or still pending, overtakes it.
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    const bool stop = g_stop_requested != 0 && sigismember(&pending, SIGCONT) == 0;
    g_stop_requested = 0;
    if (stop) {
        set_handler(SIGTSTP, SIG_DFL, 0);
        ::raise(SIGTSTP);
        sigset_t stop_only;
        sigemptyset(&stop_only);
        sigaddset(&stop_only, SIGTSTP);
        // The stop takes effect here; the process goes on once continued.
        ::sigprocmask(SIG_UNBLOCK, &stop_only, nullptr);
        set_handler(SIGTSTP, on_stop_signal, SA_RESTART);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    g_continued = 0;
}

}  // namespace qolt::signals

namespace qolt {

void die_of_signal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace qolt
