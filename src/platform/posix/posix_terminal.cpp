#include "platform/posix/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "ansi/ansi_display.h"
#include "ansi/key_decoder.h"
#include "platform/posix/first_screen.h"
#include "platform/posix/terminfo_search.h"

namespace qolt {
namespace {

std::atomic<bool> g_session_open{false};

bool locale_is_utf8() {
    return locale_names_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

// A signal may end the wait for output to drain: it is waited for again, unless an exit
// signal has come, when the modes change at once, since the terminal may never drain.
int set_termios(int fd, int when, const struct termios& state) {
    int result = 0;
    while ((result = ::tcsetattr(fd, when, &state)) != 0 && errno == EINTR) {
        if (signals::exit_signal() != 0) when = TCSANOW;
    }
    return result;
}

struct termios raw_mode(struct termios state) {
    // Ctrl+S and Ctrl+Q are keys, not flow control.
    state.c_iflag &= ~static_cast<tcflag_t>(IXON);
    // Enter arrives as CR (13): not turned into LF, not dropped, and LF not made CR.
    state.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IGNCR | INLCR);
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

// `prefix` and the decimal digits of `n`, as a path.
std::array<char, 32> numbered_path(std::string_view prefix, unsigned n) {
    std::array<char, 32> path{};
    std::copy(prefix.begin(), prefix.end(), path.begin());
    std::array<char, 12> digits{};
    std::size_t count = 0;
    for (; count == 0 || n != 0; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
    for (std::size_t i = 0; i < count; ++i) path[prefix.size() + i] = digits[count - 1 - i];
    return path;
}

constexpr int OWN_FLAGS = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// Where a name for the terminal is to be had, cheapest first: on Linux a pseudo-terminal's
// device number is its number in /dev/pts (a new process's first look into /proc costs
// more than all the rest of the reopening), then the descriptor's own entry in /proc, then
// the name the C library finds. Whatever is opened must be the very terminal given.
int open_by_any_name(int fd, const struct stat& given) {
#ifdef __linux__
    // The majors of Unix 98 pseudo-terminals' slaves, 256 to each, and the device number's
    // fields as Linux's C libraries lay them out (their major() and minor() are calls in a
    // build made small).
    constexpr unsigned PTS_MAJOR = 136;
    constexpr unsigned PTS_MAJORS = 8;
    const auto device = static_cast<std::uint64_t>(given.st_rdev);
    const auto major_number =
        static_cast<unsigned>(((device >> 8U) & 0xfffU) | ((device >> 32U) & ~0xfffU));
    const auto minor_number = static_cast<unsigned>((device & 0xffU) | ((device >> 12U) & ~0xffU));
    if (S_ISCHR(given.st_mode) && major_number >= PTS_MAJOR &&
        major_number < PTS_MAJOR + PTS_MAJORS) {
        const unsigned number = (major_number - PTS_MAJOR) * 256 + minor_number;
        const int own = ::open(numbered_path("/dev/pts/", number).data(), OWN_FLAGS);
        if (own >= 0) return own;
    }
#endif
    const int own =
        ::open(numbered_path("/proc/self/fd/", static_cast<unsigned>(fd)).data(), OWN_FLAGS);
    if (own >= 0) return own;
    std::array<char, 256> name{};
    if (::ttyname_r(fd, name.data(), name.size()) != 0) return -1;
    return ::open(name.data(), OWN_FLAGS);
}

// A description of the terminal on `fd` of our own, non-blocking, so that writes can wait
// in poll() beside the signals: O_NONBLOCK on the one we were given would reach the
// shell and everyone else sharing it. -1 when the terminal cannot be opened again.
int open_own_description(int fd) {
    struct stat given {};
    if (::fstat(fd, &given) != 0) return -1;
    const int own = open_by_any_name(fd, given);
    if (own < 0) return -1;
    // The same file, not one of the same numbers elsewhere (another instance of /dev/pts).
    struct stat opened {};
    if (::fstat(own, &opened) != 0 || given.st_rdev != opened.st_rdev ||
        given.st_dev != opened.st_dev || given.st_ino != opened.st_ino) {
        ::close(own);
        return -1;
    }
    return own;
}

// The key the terminal's suspend character decodes to, or nothing when none is set.
std::string suspend_key_of(const struct termios& found) {
    const cc_t c = found.c_cc[VSUSP];
    if (c == _POSIX_VDISABLE) return {};
    return KeyDecoder::control_key(c);
}

// How long a click that ends the game may keep its button down before the game leaves.
constexpr Millis RELEASE_WAIT{500};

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
    // Where output goes: our own non-blocking description of out_fd's terminal when it
    // can be had, else out_fd itself.
    int write_fd = -1;
    int owned_write_fd = -1;
    bool signals_installed = false;
    struct termios saved {};
    struct termios raw {};

    AnsiDisplay display;
    KeyDecoder decoder;
    // What came in the wait under way, kept from one wait to the next for its buffer.
    std::deque<Input> came;
    // The buttons pressed in the last input handed to the game.
    unsigned last_presses = 0;
    // The key that the terminal's suspend character (Ctrl+Z, as found) decodes to; empty
    // when there is none. Raw mode leaves it to the game to stop on it.
    std::string suspend_key;
    bool repaint_due = false;
    // The bytes of a first screen sent as the terminal was taken, until the first present
    // (which has nothing to send when they show its screen) or anything else that repaints.
    std::string_view first_sent;
    // The terminal's size as it reports it.
    int rows = Screen::SCROLL_ROWS;
    int cols = Screen::COLS;
    bool hung_up = false;
    // Whether the game holds the terminal: in raw mode, with its modes set.
    bool taken = false;
    int ending_signal = 0;
    // Set when the run ends from outside the game's flow; every wait returns at once then.
    std::optional<Ending> ended;
    // Output given up on because an exit signal came: the game is ending.
    bool output_dropped = false;

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    Session(Session&&) = delete;
    Session& operator=(Session&&) = delete;
    ~Session() {
        if (signals_installed) signals::uninstall();
        if (owned_fd >= 0) ::close(owned_fd);
        if (owned_write_fd >= 0) ::close(owned_write_fd);
    }

    // Writes all of `bytes` in one write() unless the terminal takes less at a time. A
    // terminal that stops reading (a stalled link, scroll lock) is waited for beside the
    // signals, and an exit signal drops what is left: the terminal may never read again.
    void write_all(std::string_view bytes) {
        while (!bytes.empty() && !hung_up) {
            if (signals::exit_signal() != 0) {
                output_dropped = true;
                return;
            }
            const ssize_t n = ::write(write_fd, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                wait_for_room();
            } else {
                hung_up = true;
            }
        }
    }

    void wait_for_room() const {
        std::array<struct pollfd, 2> fds{{{write_fd, POLLOUT, 0}, {signals::wake_fd(), POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) return;  // the caller looks again
        if (fds[1].revents != 0) signals::drain();
    }

    // What fits at once, never waiting: for the way out once an exit signal has come.
    void write_what_fits(std::string_view bytes) const {
        struct pollfd out {
            write_fd, POLLOUT, 0
        };
        if (::poll(&out, 1, 0) != 1 || (out.revents & POLLOUT) == 0) return;
        [[maybe_unused]] const ssize_t n = ::write(write_fd, bytes.data(), bytes.size());
    }

    void read_size() {
        struct winsize size {};
        first_sent = {};
        if (::ioctl(out_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            rows = size.ws_row;
            cols = size.ws_col;
        } else {
            // A terminal that does not say: assume the common 80 x 24.
            rows = Screen::SCROLL_ROWS;
            cols = Screen::COLS;
        }
        display.resize(rows, cols);
        signals::set_crash_bytes(display.crash_bytes());
    }

    // Clears the terminal and shows the whole area again (or the notice), in one write.
    void repaint_whole() {
        repaint_due = false;
        write_all(display.repaint());
        clicks_follow_view();
    }

    // The same with `screen` as the one to show, unless the first screen sent shows it.
    void repaint_with(const Screen& screen) {
        repaint_due = false;
        const std::string bytes = display.repaint(screen);
        if (bytes != first_sent) write_all(bytes);
        first_sent = {};
    }

    // Bytes that show the game's first screen, sent as soon as the terminal is taken, while
    // signals are held back: in one write that cannot wait, on our own non-blocking
    // description only. Should the terminal take only part, the first present sends the whole.
    void send_first_screen(std::string_view bytes) {
        if (bytes.empty() || owned_write_fd < 0) return;
        const ssize_t n = ::write(owned_write_fd, bytes.data(), bytes.size());
        if (n == static_cast<ssize_t>(bytes.size())) first_sent = bytes;
    }

    // A click lands on the screen row that the terminal shows where it was made.
    void clicks_follow_view() { decoder.set_mouse(display.mouse(), display.view().first_row()); }

    // The modes, the clear and the screen go out with the next screen shown, in one write.
    void take_terminal() {
        read_size();
        taken = true;
        signals::set_terminal_taken(true);
        // TCSADRAIN: keys typed ahead stay for the game.
        set_termios(in_fd, TCSADRAIN, raw);
        repaint_due = true;
    }

    // The last screen stays, the cursor goes below it and the modes are as found. The
    // terminal counts as taken until then: should the way out crash (an allocation that
    // fails), the crash's handler gives it back.
    void give_back_terminal() {
        if (!taken) return;
        if (signals::exit_signal() == 0) {
            await_release();
            write_all(display.give_back());
        } else {
            write_what_fits(display.give_back());
        }
        restore_modes();
        signals::set_terminal_taken(false);
        taken = false;
    }

    // A click that ended the game still has its release to come. It is read here, while
    // the terminal reports to the game: sent after the reports are off, it would reach the
    // shell as bytes. Only a press among the last input the game took can have ended it;
    // one held from long before, and a button held down longer, are not waited for.
    void await_release() {
        const Millis until = monotonic_now() + RELEASE_WAIT;
        std::deque<Input> dropped;
        while ((decoder.held_buttons() & last_presses) != 0 && signals::exit_signal() == 0) {
            const auto left = (until - monotonic_now()).count();
            if (left <= 0) return;
            struct pollfd in {
                in_fd, POLLIN, 0
            };
            const int ready = ::poll(&in, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0 || (in.revents & POLLIN) == 0) return;
            std::array<char, 64> buffer{};
            const ssize_t n = ::read(in_fd, buffer.data(), buffer.size());
            if (n <= 0) return;
            decoder.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)),
                         monotonic_now(), dropped);
        }
    }

    // TCSAFLUSH: output drains first, and keys never read do not spill into the shell.
    // Once an exit signal has come nothing waits for the terminal: TCSANOW, and the keys
    // are dropped apart.
    void restore_modes() const {
        set_termios(in_fd, signals::exit_signal() == 0 ? TCSAFLUSH : TCSANOW, saved);
        if (signals::exit_signal() != 0) ::tcflush(in_fd, TCIFLUSH);
    }

    void suspend() {
        // No press ended the game: none is waited for.
        last_presses = 0;
        give_back_terminal();
        signals::stop_now();
        take_terminal();
    }

    // Signals that arrived since the last look; exits and stops only during a wait.
    void handle_signals(bool waiting) {
        if (waiting && signals::exit_signal() != 0) {
            end_by(signals::exit_signal());
            return;
        }
        if (waiting && signals::stop_requested()) suspend();
        if (signals::take_continue()) {
            // Whoever stopped us may have changed the modes and drawn over the screen.
            first_sent = {};
            taken = true;
            signals::set_terminal_taken(true);
            set_termios(in_fd, TCSADRAIN, raw);
            repaint_due = true;
        }
        if (signals::take_resize()) {
            read_size();
            repaint_due = true;
        }
        if (waiting && repaint_due) repaint_whole();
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

    void wait_for_input(int timeout, std::deque<Input>& keys) {
        std::array<struct pollfd, 2> fds{{{in_fd, POLLIN, 0}, {signals::wake_fd(), POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno != EINTR && errno != EAGAIN) hang_up();
            return;
        }
        if (fds[1].revents != 0) signals::drain();
        if ((fds[0].revents & POLLIN) != 0) {
            read_input(keys);
        } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            hang_up();
        } else {
            // Only a look that found nothing more shows that a wait passed in silence.
            decoder.expire(monotonic_now(), keys);
        }
    }

    void read_input(std::deque<Input>& keys) {
        // Keys come a few bytes at a time; more than this waits for the next read.
        std::array<char, 256> buffer{};
        const ssize_t n = ::read(in_fd, buffer.data(), buffer.size());
        if (n > 0) {
            // The bytes may have waited since before the decoder's deadline while the game
            // was busy: they are taken as come in time, and the next look decides the wait.
            Millis arrived = monotonic_now();
            if (const std::optional<Millis> due = decoder.deadline())
                arrived = std::min(arrived, *due - Millis{1});
            decoder.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), arrived,
                         keys);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // Readable yet nothing to read, or EIO: the window was closed.
            hang_up();
        }
    }

    // What came goes to the game, the buttons it pressed noted. The suspend character
    // stops the game there, as SIGTSTP does; what came before it and after it goes to the
    // game all the same.
    void hand_over(std::deque<Input>& arrived, std::deque<Input>& inputs) {
        last_presses = 0;
        // One at a time: a range insert brings in all of the deque's shuffling code.
        for (Input& input : arrived) {
            if (!suspend_key.empty() && input.is_key(suspend_key)) {
                signals::request_stop();
                suspend();
                continue;
            }
            if (input.is_press()) last_presses |= KeyDecoder::button_bit(input.click.button);
            inputs.push_back(std::move(input));
        }
    }

    void hold_back_while_hidden(std::deque<Input>& arrived) {
        if (display.view().hold_back_keys(arrived)) ended = Ending::LEFT;
    }

    void hang_up() {
        hung_up = true;
        end_by(SIGHUP);
    }

    void end_by(int signal) {
        if (ended) return;
        ending_signal = signal;
        ended = Ending::INTERRUPTED;
    }
};

TerminalBackend::TerminalBackend(std::unique_ptr<Session> session) : session_(std::move(session)) {}

std::unique_ptr<TerminalBackend> TerminalBackend::open(std::string& error) {
    // One search for the entry gives both, read and let go before the session is made, so
    // that the session can take the heap the reading used instead of lying above it.
    const TerminalEnvironment env = environment_from_process();
    const TerminalProfile profile = terminal_profile(env);
    if (!profile.places_cursor) {
        error = "no terminal to play on (TERM=" + env.term + " cannot place the cursor)";
        return nullptr;
    }
    const bool in_tty = ::isatty(STDIN_FILENO) == 1;
    const bool out_tty = ::isatty(STDOUT_FILENO) == 1;
    if (in_tty && out_tty)
        return open_with(STDIN_FILENO, STDOUT_FILENO, profile.caps, first_screen::prepared, error);
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("no terminal to play on (") + (in_tty ? "stdout" : "stdin") +
                " is not a terminal and /dev/tty cannot be opened)";
        return nullptr;
    }
    if (::isatty(fd) != 1) {
        ::close(fd);
        error = "no terminal to play on (not a terminal)";
        return nullptr;
    }
    std::unique_ptr<TerminalBackend> backend =
        open_with(fd, fd, profile.caps, first_screen::prepared, error);
    if (backend) {
        backend->session_->owned_fd = fd;
    } else {
        ::close(fd);
    }
    return backend;
}

std::unique_ptr<TerminalBackend> TerminalBackend::open_on(int in_fd, int out_fd, std::string& error,
                                                          FirstScreen first_screen) {
    if (::isatty(in_fd) != 1 || ::isatty(out_fd) != 1) {
        error = "no terminal to play on (not a terminal)";
        return nullptr;
    }
    return open_with(in_fd, out_fd, terminal_capabilities(environment_from_process()), first_screen,
                     error);
}

std::unique_ptr<TerminalBackend> TerminalBackend::open_with(int in_fd, int out_fd,
                                                            const TerminalCaps& caps,
                                                            FirstScreen first_screen,
                                                            std::string& error) {
    if (g_session_open.exchange(true)) {
        error = "the terminal is already in use";
        return nullptr;
    }
    auto session = std::make_unique<Session>();
    session->in_fd = in_fd;
    session->out_fd = out_fd;
    session->owned_write_fd = open_own_description(out_fd);
    session->write_fd = session->owned_write_fd >= 0 ? session->owned_write_fd : out_fd;
    int result = 0;
    do {
        result = ::tcgetattr(in_fd, &session->saved);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        error = std::string("cannot set up the terminal: ") + std::strerror(errno);
        g_session_open = false;
        return nullptr;
    }
    session->raw = raw_mode(session->saved);
    session->suspend_key = suspend_key_of(session->saved);
    const bool utf8 = locale_is_utf8();
    session->display.set_utf8(utf8);
    session->decoder.set_utf8(utf8);
    session->display.set_capabilities(caps);
    // The signals are held back before the terminal is taken, and its first screen sent,
    // and let through once the handlers are in: no way out finds it raw and unguarded.
    if (!signals::prepare(in_fd, session->write_fd, session->saved, error)) {
        g_session_open = false;
        return nullptr;
    }
    session->signals_installed = true;
    session->take_terminal();
    if (first_screen != nullptr)
        session->send_first_screen(first_screen(caps, utf8, session->rows, session->cols));
    signals::install_handlers();
    return std::unique_ptr<TerminalBackend>(new TerminalBackend(std::move(session)));
}

TerminalBackend::~TerminalBackend() {
    session_->give_back_terminal();
    session_.reset();
    g_session_open = false;
}

void TerminalBackend::present(const Screen& screen) {
    Session& s = *session_;
    if (s.ended) return;
    s.handle_signals(false);
    if (s.repaint_due) {
        s.repaint_with(screen);
    } else if (!s.hung_up) {
        const std::string out = s.display.show(screen);
        if (!out.empty()) s.write_all(out);
    }
    s.clicks_follow_view();
    if (s.output_dropped) s.end_by(signals::exit_signal());
}

void TerminalBackend::read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) {
    Session& s = *session_;
    std::deque<Input>& arrived = s.came;
    arrived.clear();
    for (bool looked = false;; looked = true) {
        if (!s.ended) s.handle_signals(true);
        if (s.hung_up) s.hang_up();
        const Millis start = monotonic_now();
        if (!s.ended) s.hold_back_while_hidden(arrived);
        if (s.ended) {
            inputs.push_back(Input::of_end(*s.ended));
            return;
        }
        if (!arrived.empty()) {
            s.hand_over(arrived, inputs);
            return;
        }
        if (looked && deadline && start >= *deadline) return;
        s.wait_for_input(s.timeout_from(start, deadline), arrived);
    }
}

Millis TerminalBackend::now() { return monotonic_now(); }

int TerminalBackend::ending_signal() const { return session_->ending_signal; }

std::optional<Ending> TerminalBackend::ended() const { return session_->ended; }

std::int32_t TerminalBackend::seconds_since_midnight() {
    const std::time_t t = std::time(nullptr);
    struct tm local {};
    if (::localtime_r(&t, &local) == nullptr) return 0;
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace qolt
