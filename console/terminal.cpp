#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "console/encoder.h"
#include "console/key_decoder.h"
#include "console/terminfo.h"

namespace qolt {
namespace {

constexpr int kMinCols = Screen::kCols;
constexpr int kMinRows = Screen::kScrollRows;

constexpr std::array kExitSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the handlers share with the session. They only set these and wake the wait.
volatile std::sig_atomic_t g_exit_signal = 0;
volatile std::sig_atomic_t g_stop_requested = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_resized = 0;
int g_wake_fd = -1;

// What a crash needs to give the terminal back from inside its handler.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> g_terminal_taken{false};
std::atomic<bool> g_session_open{false};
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

std::array<struct sigaction, NSIG> g_previous_actions{};

// Modes the game sets and gives back.
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kRestoreModes = "\x1b[0m\x1b[?25h\x1b[?7h";

void wake_the_wait() {
    const int saved_errno = errno;
    const char byte = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(g_wake_fd, &byte, 1);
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
        ::tcsetattr(g_termios_fd, TCSAFLUSH, &g_saved_termios);
    }
    // The previous handler (a sanitizer's, or the default action) has the last word.
    struct sigaction previous = g_previous_actions[static_cast<std::size_t>(signal)];
    if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
    ::sigaction(signal, &previous, nullptr);
    ::raise(signal);
}

void set_handler(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal, &action, nullptr);
}

void install(int signal, void (*handler)(int), int flags) {
    struct sigaction& previous = g_previous_actions[static_cast<std::size_t>(signal)];
    ::sigaction(signal, nullptr, &previous);
    // A signal ignored by whoever started us (nohup, a shell without job control) stays so.
    const bool may_ignore =
        signal != SIGCONT && signal != SIGWINCH &&
        std::find(kCrashSignals.begin(), kCrashSignals.end(), signal) == kCrashSignals.end();
    if (may_ignore && (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN)
        return;
    set_handler(signal, handler, flags);
}

void uninstall(int signal) {
    ::sigaction(signal, &g_previous_actions[static_cast<std::size_t>(signal)], nullptr);
}

void install_handlers() {
    for (int signal : kExitSignals) install(signal, on_exit_signal, SA_RESTART);
    for (int signal : kCrashSignals) install(signal, on_crash_signal, 0);
    install(SIGTSTP, on_stop_signal, SA_RESTART);
    install(SIGCONT, on_continue_signal, SA_RESTART);
    install(SIGWINCH, on_resize_signal, SA_RESTART);
}

void uninstall_handlers() {
    for (int signal : kExitSignals) uninstall(signal);
    for (int signal : kCrashSignals) uninstall(signal);
    uninstall(SIGTSTP);
    uninstall(SIGCONT);
    uninstall(SIGWINCH);
}

bool locale_is_utf8() {
    return locale_names_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

int set_termios(int fd, int when, const struct termios& state) {
    int result = 0;
    do {
        result = ::tcsetattr(fd, when, &state);
    } while (result != 0 && errno == EINTR);
    return result;
}

struct termios raw_mode(struct termios state) {
    // Ctrl+S and Ctrl+Q are keys, not flow control.
    state.c_iflag &= ~static_cast<tcflag_t>(IXON);
    // Enter arrives as CR (13), not turned into LF.
    state.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    // A break is no interrupt.
    state.c_iflag &= ~static_cast<tcflag_t>(BRKINT);
    // All eight bits of every byte reach the key decoder.
    state.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INPCK);
    // LF leaves the cursor's column alone: the encoder counts on bytes arriving as sent.
    state.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // Eight-bit characters, no parity.
    state.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    state.c_cflag |= CS8;
    // Keys are not echoed: the game draws what it wants.
    state.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Every key at once, not a line at a time.
    state.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    // Ctrl+C and Ctrl+Z arrive as keys (number entry gives Ctrl+C its meaning).
    state.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    // Ctrl+V and Ctrl+O arrive as keys too.
    state.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    // read() never blocks: poll() does the waiting, so no descriptor needs O_NONBLOCK.
    state.c_cc[VMIN] = 0;
    state.c_cc[VTIME] = 0;
    return state;
}

std::string cursor_to(int row, int col) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// The cursor to column 1 of `row`, scrolling once when that row does not exist.
std::string cursor_below(int row, int terminal_rows) {
    if (row <= terminal_rows) return cursor_to(row, 1);
    return cursor_to(terminal_rows, 1) + "\r\n";
}

void prepare_crash_bytes(int rows_shown, int terminal_rows) {
    const std::string text =
        cursor_below(rows_shown + 1, terminal_rows) + std::string(kRestoreModes);
    const int next = 1 - g_crash_bytes_active.load();
    CrashBytes& spare = g_crash_bytes[static_cast<std::size_t>(next)];
    spare.size = std::min(text.size(), spare.bytes.size());
    std::memcpy(spare.bytes.data(), text.data(), spare.size);
    g_crash_bytes_active.store(next);
}

Millis monotonic_now() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return Millis{std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000};
}

}  // namespace

// Read from the environment as the C library would pick the character set:
// loading the locale itself costs more memory than the game.
bool locale_names_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* name = nullptr;
    for (const char* value : {lc_all, lc_ctype, lang}) {
        name = value;
        if (name != nullptr && *name != '\0') break;
    }
    if (name == nullptr) return false;
    std::string lower;
    for (char c : std::string_view(name)) {
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

struct TerminalBackend::Session {
    int in_fd = -1;
    int out_fd = -1;
    int owned_fd = -1;
    int wake_read = -1;
    int wake_write = -1;
    struct termios saved {};
    struct termios raw {};

    ScreenEncoder encoder;
    KeyDecoder decoder;
    Screen last;
    bool have_last = false;
    int rows = kMinRows;
    int cols = kMinCols;
    bool too_small = false;
    bool repaint_due = false;
    bool hung_up = false;

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    Session(Session&&) = delete;
    Session& operator=(Session&&) = delete;
    ~Session() {
        if (wake_read >= 0) ::close(wake_read);
        if (wake_write >= 0) ::close(wake_write);
        if (owned_fd >= 0) ::close(owned_fd);
    }

    // Writes all of `bytes` in one write() unless the terminal takes less at a time.
    void write_all(std::string_view bytes) {
        while (!bytes.empty() && !hung_up) {
            const ssize_t n = ::write(out_fd, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Someone else made the terminal non-blocking: wait until it takes more.
                struct pollfd out {
                    out_fd, POLLOUT, 0
                };
                ::poll(&out, 1, -1);
            } else {
                hung_up = true;
            }
        }
    }

    void read_size() {
        struct winsize size {};
        if (::ioctl(out_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            rows = size.ws_row;
            cols = size.ws_col;
        } else {
            // A terminal that does not say: assume the common 80 x 24.
            rows = kMinRows;
            cols = kMinCols;
        }
        too_small = cols < kMinCols || rows < kMinRows;
        const int rows_shown = rows >= Screen::kRows ? Screen::kRows : Screen::kRows - 1;
        encoder.set_geometry(rows_shown, cols > kMinCols, rows > rows_shown);
        prepare_crash_bytes(rows_shown, rows);
    }

    std::string notice() const {
        std::string text = "qolt needs a terminal of at least " + std::to_string(kMinCols) + " x " +
                           std::to_string(kMinRows) + " (now " + std::to_string(cols) + " x " +
                           std::to_string(rows) + ")";
        text.resize(std::min(text.size(), static_cast<std::size_t>(cols)));
        return text;
    }

    // Clears the terminal and shows the whole area again (or the notice), in one write.
    void repaint_whole() {
        repaint_due = false;
        encoder.invalidate();
        std::string out;
        out += kHideCursor;
        out += kAutowrapOff;
        encoder.clear(out);
        if (too_small) {
            out += notice();
        } else if (have_last) {
            encoder.encode(last, out);
        }
        write_all(out);
    }

    void take_terminal() {
        read_size();
        g_terminal_taken = true;
        // TCSADRAIN: keys typed ahead stay for the game.
        set_termios(in_fd, TCSADRAIN, raw);
        repaint_whole();
    }

    // The last screen stays, the cursor goes below it and the modes are as found.
    void give_back_terminal() {
        if (!g_terminal_taken.exchange(false)) return;
        int row = 1;
        if (too_small) {
            row = 2;  // below the notice
        } else if (have_last) {
            for (int r = encoder.rows_shown(); r >= 1 && row == 1; --r) {
                for (int col = 1; col <= Screen::kCols; ++col) {
                    const Cell& cell = last.cell(r, col);
                    if (!shows_blank(cell) || cell.bg != 0) {
                        row = r + 1;
                        break;
                    }
                }
            }
        }
        std::string out = cursor_below(row, rows);
        out += kRestoreModes;
        write_all(out);
        // TCSAFLUSH: output drains first, and keys never read do not spill into the shell.
        set_termios(in_fd, TCSAFLUSH, saved);
    }

    void suspend() {
        give_back_terminal();
        set_handler(SIGTSTP, SIG_DFL, 0);
        ::raise(SIGTSTP);
        // Here again after SIGCONT.
        set_handler(SIGTSTP, on_stop_signal, SA_RESTART);
        g_continued = 0;
        take_terminal();
    }

    // Signals that arrived since the last look; exits and stops only during a wait.
    void handle_signals(bool waiting) {
        if (waiting && g_exit_signal != 0) throw ProgramExit{0, static_cast<int>(g_exit_signal)};
        if (waiting && g_stop_requested != 0) {
            g_stop_requested = 0;
            suspend();
        }
        if (g_continued != 0) {
            g_continued = 0;
            // Whoever stopped us may have changed the modes and drawn over the screen.
            g_terminal_taken = true;
            set_termios(in_fd, TCSADRAIN, raw);
            repaint_due = true;
        }
        if (g_resized != 0) {
            g_resized = 0;
            read_size();
            repaint_due = true;
        }
        if (waiting && repaint_due) repaint_whole();
    }

    void drain_wake_pipe() const {
        std::array<char, 64> sink{};
        while (::read(wake_read, sink.data(), sink.size()) > 0) {
        }
    }

    // Milliseconds for poll() from `start` to the earlier of `deadline` and the decoder's;
    // -1 (sleep until a key or a signal) when there is neither.
    int timeout_from(Millis start, std::optional<Millis> deadline) const {
        std::optional<Millis> wake = deadline;
        if (const std::optional<Millis> pending = decoder.deadline())
            wake = wake ? std::min(*wake, *pending) : *pending;
        if (!wake) return -1;
        const auto left = std::max<std::int64_t>(0, (*wake - start).count());
        return static_cast<int>(std::min<std::int64_t>(left, INT_MAX));
    }

    void wait_for_input(int timeout, std::deque<std::string>& keys) {
        std::array<struct pollfd, 2> fds{{{in_fd, POLLIN, 0}, {wake_read, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR || errno == EAGAIN) return;
            hang_up();
        }
        if (fds[1].revents != 0) drain_wake_pipe();
        if ((fds[0].revents & POLLIN) != 0) {
            read_input(keys);
        } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            hang_up();
        }
    }

    void read_input(std::deque<std::string>& keys) {
        std::array<char, 4096> buffer{};
        const ssize_t n = ::read(in_fd, buffer.data(), buffer.size());
        if (n > 0) {
            decoder.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)),
                         monotonic_now(), keys);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // Readable yet nothing to read, or EIO: the window was closed.
            hang_up();
        }
    }

    [[noreturn]] void hang_up() {
        hung_up = true;
        throw ProgramExit{0, SIGHUP};
    }
};

TerminalBackend::TerminalBackend(std::unique_ptr<Session> session) : session_(std::move(session)) {}

std::unique_ptr<TerminalBackend> TerminalBackend::open(std::string& error) {
    const bool in_tty = ::isatty(STDIN_FILENO) == 1;
    const bool out_tty = ::isatty(STDOUT_FILENO) == 1;
    if (in_tty && out_tty) return open_on(STDIN_FILENO, STDOUT_FILENO, error);
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("no terminal to play on (") + (in_tty ? "stdout" : "stdin") +
                " is not a terminal and /dev/tty cannot be opened)";
        return nullptr;
    }
    std::unique_ptr<TerminalBackend> backend = open_on(fd, fd, error);
    if (backend) {
        backend->session_->owned_fd = fd;
    } else {
        ::close(fd);
    }
    return backend;
}

std::unique_ptr<TerminalBackend> TerminalBackend::open_on(int in_fd, int out_fd,
                                                          std::string& error) {
    if (::isatty(in_fd) != 1 || ::isatty(out_fd) != 1) {
        error = "no terminal to play on (not a terminal)";
        return nullptr;
    }
    if (g_session_open.exchange(true)) {
        error = "the terminal is already in use";
        return nullptr;
    }
    auto session = std::make_unique<Session>();
    session->in_fd = in_fd;
    session->out_fd = out_fd;
    int result = 0;
    do {
        result = ::tcgetattr(in_fd, &session->saved);
    } while (result != 0 && errno == EINTR);
    std::array<int, 2> pipe_fds{-1, -1};
    if (result != 0 || ::pipe2(pipe_fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot set up the terminal: ") + std::strerror(errno);
        g_session_open = false;
        return nullptr;
    }
    session->wake_read = pipe_fds[0];
    session->wake_write = pipe_fds[1];
    session->raw = raw_mode(session->saved);
    session->encoder.set_utf8(locale_is_utf8());
    session->encoder.set_capabilities(terminal_capabilities(environment_from_process()));

    g_exit_signal = 0;
    g_stop_requested = 0;
    g_continued = 0;
    g_resized = 0;
    g_wake_fd = session->wake_write;
    g_termios_fd = in_fd;
    g_output_fd = out_fd;
    g_saved_termios = session->saved;
    // The handlers come first, so that no way out finds the terminal raw and unguarded.
    install_handlers();
    session->take_terminal();
    return std::unique_ptr<TerminalBackend>(new TerminalBackend(std::move(session)));
}

TerminalBackend::~TerminalBackend() {
    session_->give_back_terminal();
    uninstall_handlers();
    g_wake_fd = -1;
    session_.reset();
    g_session_open = false;
}

void TerminalBackend::present(const Screen& screen) {
    Session& s = *session_;
    s.handle_signals(false);
    s.last = screen;
    s.have_last = true;
    if (s.repaint_due) {
        s.repaint_whole();
        return;
    }
    if (s.too_small || s.hung_up) return;
    std::string out;
    s.encoder.encode(screen, out);
    if (!out.empty()) s.write_all(out);
}

void TerminalBackend::read_keys(std::deque<std::string>& keys, std::optional<Millis> deadline) {
    Session& s = *session_;
    const std::size_t before = keys.size();
    bool looked = false;
    for (;;) {
        s.handle_signals(true);
        if (s.hung_up) s.hang_up();
        const Millis start = monotonic_now();
        s.decoder.expire(start, keys);
        if (keys.size() > before) return;
        if (looked && deadline && start >= *deadline) return;
        s.wait_for_input(s.timeout_from(start, deadline), keys);
        looked = true;
    }
}

Millis TerminalBackend::now() { return monotonic_now(); }

std::int32_t TerminalBackend::seconds_since_midnight() {
    const std::time_t t = std::time(nullptr);
    struct tm local {};
    if (::localtime_r(&t, &local) == nullptr) return 0;
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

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
