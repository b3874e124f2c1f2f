#include "platform/posix/posix_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ansi/ansi_display.h"
#include "ansi/key_decoder.h"
#include "platform/posix/first_screen.h"
#include "platform/posix/terminfo_search.h"
#include "testing/ansi_interpreter.h"
#include "testing/input_words.h"
#include "testing/terminfo_entry.h"

namespace qolt {
namespace {

using testing::AnsiInterpreter;
using testing::difference;
using namespace std::chrono_literals;

// Everything the program side wrote, until the pty stays quiet for `quiet`.
std::string read_output(int master, std::chrono::milliseconds quiet = 150ms) {
    std::string out;
    for (;;) {
        struct pollfd fd {
            master, POLLIN, 0
        };
        if (::poll(&fd, 1, static_cast<int>(quiet.count())) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

using testing::click_word;

// What the backend hands over, as texts: a key's own and a click's word. The end of the
// run adds nothing; ended() says how it ended.
void read_keys(TerminalBackend& backend, std::deque<std::string>& keys,
               std::optional<Millis> deadline) {
    std::deque<Input> inputs;
    backend.read_input(inputs, deadline);
    for (std::string& word : testing::input_words(inputs)) keys.push_back(std::move(word));
}

// Until `fd` has something to read.
void wait_readable(int fd) {
    struct pollfd in {
        fd, POLLIN, 0
    };
    ASSERT_EQ(::poll(&in, 1, 5000), 1);
}

void write_input(int master, std::string_view bytes) {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

bool same_termios(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// Polls until `done` holds or two seconds have passed.
template <typename Done>
bool eventually(Done done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

// A folder for terminfo entries of a test's own; empty if none could be made.
std::string temporary_terminfo_dir() {
    char dir[] = "/tmp/qolt-terminfo-XXXXXX";
    if (::mkdtemp(dir) != nullptr) return dir;
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return "";
}

// The rest are for children, which never come back into the tests.

// The game's backend on the pty; the child ends with status 2 if there is none.
std::unique_ptr<TerminalBackend> open_or_exit(int slave) {
    std::string error;
    auto backend = TerminalBackend::open_on(slave, slave, error);
    if (!backend) ::_exit(2);
    return backend;
}

// For a child meant to die of a signal: no core file left behind.
void no_core_dumps() {
    struct rlimit no_core {
        0, 0
    };
    ::setrlimit(RLIMIT_CORE, &no_core);
}

// Ends the child as the game's run ended: of the signal that ended it, or with status 0.
[[noreturn]] void end_as_the_run_did(std::unique_ptr<TerminalBackend>& game) {
    const int signal = game->ending_signal();
    game.reset();
    if (signal != 0) die_of_signal(signal);
    ::_exit(0);
}

// Runs `play`, which returns once the game's run has ended, then ends the child as the
// run did.
template <typename Play>
[[noreturn]] void until_the_run_ends(std::unique_ptr<TerminalBackend>& game, Play play) {
    play();
    end_as_the_run_did(game);
}

struct Pty : ::testing::Test {
    void open_pty(int rows, int cols) {
        struct winsize size {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(cols);
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
        ASSERT_EQ(::tcgetattr(slave, &found), 0);
        term_rows = rows;
        term_cols = cols;
    }

    void SetUp() override { open_pty(25, 80); }

    void TearDown() override {
        backend.reset();
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
        master = -1;
        slave = -1;
    }

    void open_backend() {
        std::string error;
        backend = TerminalBackend::open_on(slave, slave, error);
        ASSERT_NE(backend, nullptr) << error;
    }

    // Feeds what the backend wrote to an interpreter of the terminal's size.
    AnsiInterpreter& shown() {
        term.feed(read_output(master));
        EXPECT_EQ(term.errors(), std::vector<std::string>{});
        return term;
    }

    // What the terminal shows once the backend has painted it whole, from a screen full of
    // 'Z' so that a cell it left out shows.
    AnsiInterpreter repainted(int rows, int cols) {
        AnsiInterpreter t(rows, cols, false, all_capabilities());
        t.scribble(U'Z');
        t.feed(read_output(master));
        EXPECT_EQ(t.errors(), std::vector<std::string>{});
        return t;
    }

    // The terminal's settings are again those the test found.
    ::testing::AssertionResult settings_given_back() const {
        struct termios now {};
        if (::tcgetattr(slave, &now) != 0)
            return ::testing::AssertionFailure() << "tcgetattr: " << std::strerror(errno);
        if (!same_termios(now, found))
            return ::testing::AssertionFailure() << "the settings are not those it had before";
        return ::testing::AssertionSuccess();
    }

    // Whether the game has taken the terminal into raw mode within two seconds.
    bool taken_raw() const {
        return eventually([this] {
            struct termios now {};
            return ::tcgetattr(slave, &now) == 0 && (now.c_lflag & ICANON) == 0;
        });
    }

    void resize(int rows, int cols) {
        struct winsize size {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(cols);
        ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &size), 0);
        // The pty is nobody's controlling terminal here, so the kernel tells no one.
        ::raise(SIGWINCH);
    }

    int master = -1;
    int slave = -1;
    int term_rows = 25;
    int term_cols = 80;
    struct termios found {};
    std::unique_ptr<TerminalBackend> backend;
    AnsiInterpreter term{25, 80, false, all_capabilities()};
};

// TERM names `name`, an entry of `source` in a folder of its own, for as long as this lives.
class TermEntry {
public:
    TermEntry(const char* name, const testing::EntrySource& source) {
        if (const char* term = std::getenv("TERM")) saved_term_ = term;
        testing::write_entry(dir_, name, testing::compiled_entry(source));
        ::setenv("TERMINFO", dir_.c_str(), 1);
        ::setenv("TERM", name, 1);
    }
    ~TermEntry() {
        ::unsetenv("TERMINFO");
        if (saved_term_) {
            ::setenv("TERM", saved_term_->c_str(), 1);
        } else {
            ::unsetenv("TERM");
        }
        std::filesystem::remove_all(dir_);
    }
    TermEntry(const TermEntry&) = delete;
    TermEntry& operator=(const TermEntry&) = delete;

private:
    std::string dir_ = temporary_terminfo_dir();
    std::optional<std::string> saved_term_;
};

TEST_F(Pty, RawModeWhileOpenAndTheSettingsGivenBackExactly) {
    open_backend();
    struct termios raw {};
    ASSERT_EQ(::tcgetattr(slave, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0U);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0U);
    EXPECT_EQ(raw.c_oflag & OPOST, 0U);
    EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(raw.c_cc[VMIN], 0);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_FALSE(same_termios(raw, found));

    backend.reset();
    EXPECT_TRUE(settings_given_back());
}

// The terminal named by TERM says what the encoder may send: here an entry that
// repeats but does not erase in the colours in effect.
TEST_F(Pty, TheEncodingFollowsTheTerminfoEntryOfTerm) {
    testing::EntrySource source;
    source.strings = {{121, "%p1%c\x1b[%p2%{1}%-%db"}};
    {
        const TermEntry repeats("qolt-repeats", source);
        open_backend();
    }

    TerminalCaps repeat_only;
    repeat_only.repeat = true;
    AnsiInterpreter terminal(25, 80, false, repeat_only);
    Screen screen;
    screen.move_cursor(5, 1);
    screen.write(std::string(60, '#'));
    backend->present(screen);
    const std::string bytes = read_output(master);
    terminal.feed(bytes);
    EXPECT_EQ(terminal.errors(), std::vector<std::string>{});
    EXPECT_EQ(difference(terminal, screen, 25, true), "");
    EXPECT_NE(bytes.find("#\x1b[59b"), std::string::npos);
}

TEST_F(Pty, EnterArrivesWhateverCarriageReturnSettingsItFinds) {
    struct termios odd = found;
    odd.c_iflag |= IGNCR | INLCR;
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &odd), 0);
    ASSERT_EQ(::tcgetattr(slave, &found), 0);
    open_backend();
    write_input(master, "\r");
    std::deque<std::string> keys;
    read_keys(*backend, keys, backend->now() + 1000ms);
    EXPECT_EQ(keys, std::deque<std::string>{key::plain(key::ENTER)});
    backend.reset();
    EXPECT_TRUE(settings_given_back());
}

TEST_F(Pty, PresentShowsTheModelAndNothingWhenNothingChanged) {
    open_backend();
    Screen screen;
    screen.set_color(15, 1);
    screen.move_cursor(3, 10);
    screen.print_line("Select your difficulty level");
    screen.set_color(20, 0);
    screen.move_cursor(25, 1);
    screen.write("row 25, blinking red");
    backend->present(screen);
    AnsiInterpreter& t = shown();
    EXPECT_EQ(difference(t, screen, 25, true), "");
    EXPECT_FALSE(t.autowrap());
    EXPECT_TRUE(t.keypad_application());
    EXPECT_FALSE(t.cursor_visible());

    backend->present(screen);
    EXPECT_EQ(read_output(master), "");

    screen.move_cursor(3, 10);
    screen.write("s");
    backend->present(screen);
    const std::string change = read_output(master);
    EXPECT_LE(change.size(), 24U);
    term.feed(change);
    EXPECT_EQ(difference(term, screen, 25, true), "");
}

// A screen that stands for the game's first, and the bytes that take the terminal and show it,
// as a backend would be given them for the terminal it takes.
Screen sample_first_screen() {
    Screen screen;
    screen.set_color(12, 0);
    screen.move_cursor(4, 20);
    screen.print_line("the first screen, made before the game drew it");
    return screen;
}
std::string_view sample_first_screen_bytes(const TerminalCaps& caps, bool utf8, int rows,
                                           int cols) {
    static std::string bytes;
    AnsiDisplay display(utf8);
    display.set_capabilities(caps);
    display.resize(rows, cols);
    bytes = display.repaint(sample_first_screen());
    return bytes;
}

// Sent as the terminal is taken, the first screen is not sent again when the game presents
// it; anything else the game shows first, or a terminal changed meanwhile, is painted whole.
TEST_F(Pty, AFirstScreenSentAtOnceIsSentOnceAndAnyOtherIsPaintedWhole) {
    Screen other = sample_first_screen();
    other.move_cursor(5, 20);
    other.print_line("and a line the made one does not have");
    struct Case {
        const char* what;
        Screen first;
        int signal;  // what comes between the take and the first screen
        bool sent_again;
    };
    for (const Case& c : {Case{"the same screen", sample_first_screen(), 0, false},
                          Case{"another screen", other, 0, true},
                          Case{"a resize meanwhile", sample_first_screen(), SIGWINCH, true},
                          Case{"a continue meanwhile", sample_first_screen(), SIGCONT, true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        open_pty(25, 80);
        std::string error;
        backend = TerminalBackend::open_on(slave, slave, error, sample_first_screen_bytes);
        ASSERT_NE(backend, nullptr) << error;
        AnsiInterpreter t = repainted(25, 80);
        EXPECT_EQ(difference(t, sample_first_screen(), 25, true), "");
        if (c.signal == SIGWINCH) {
            resize(30, 90);
        } else if (c.signal != 0) {
            ::raise(c.signal);
        }
        backend->present(c.first);
        const std::string then = read_output(master);
        EXPECT_EQ(!then.empty(), c.sent_again);
        if (!c.sent_again) continue;
        AnsiInterpreter whole(c.signal == SIGWINCH ? 30 : 25, c.signal == SIGWINCH ? 90 : 80, false,
                              all_capabilities());
        whole.scribble(U'Z');
        whole.feed(then);
        EXPECT_EQ(whole.errors(), std::vector<std::string>{});
        EXPECT_EQ(difference(whole, c.first, 25, true), "");
    }
}

// The game's own first screen, on a terminal it was made for, goes out as the terminal is
// taken, and the game's first present adds nothing.
TEST_F(Pty, TheGamesFirstScreenGoesOutAsTheTerminalIsTaken) {
    if (first_screen::prepared(first_screen::repertoires()[0], true, 25, 80).empty())
        GTEST_SKIP() << "this build could not run the game to make its first screen";
    testing::EntrySource xterm = testing::xterm_like();
    xterm.strings[355] = "\x1b[M";
    {
        const TermEntry entry("qolt-xterm", xterm);
        ASSERT_EQ(terminal_capabilities(environment_from_process()),
                  first_screen::repertoires()[0]);
        std::string error;
        backend = TerminalBackend::open_on(slave, slave, error, first_screen::prepared);
        ASSERT_NE(backend, nullptr) << error;
    }
    const Screen first = first_screen::game_first_screen();
    AnsiInterpreter t = repainted(25, 80);
    EXPECT_EQ(difference(t, first, 25, true), "");
    backend->present(first);
    EXPECT_EQ(read_output(master), "");
}

TEST_F(Pty, KeysAreDecodedFromWhatArrives) {
    open_backend();
    std::deque<std::string> keys;

    write_input(master, "a\r");
    read_keys(*backend, keys, backend->now() + Millis{2000});
    EXPECT_EQ(keys, (std::deque<std::string>{"a", key::plain(key::ENTER)}));

    // A lone Escape counts once its wait has passed without more.
    keys.clear();
    write_input(master, "\x1b");
    const Millis start = backend->now();
    read_keys(*backend, keys, std::nullopt);
    const Millis waited = backend->now() - start;
    EXPECT_EQ(keys, std::deque<std::string>{key::plain(key::ESCAPE)});
    EXPECT_GE(waited, KeyDecoder::ESCAPE_WAIT - Millis{5});
    EXPECT_LT(waited, Millis{1000});
}

TEST_F(Pty, AnArrowWhoseBytesComeApartIsOneKey) {
    open_backend();
    std::deque<std::string> keys;
    // An arrow whose bytes come 10 ms apart is still one key. On a machine so loaded that the
    // second half comes later than the Escape wait (under qemu, at the lowest priority), a
    // lone Escape is right: that try shows nothing, and another is made.
    bool in_time = false;
    for (int attempt = 0; attempt < 5 && !in_time; ++attempt) {
        keys.clear();
        const auto first = std::chrono::steady_clock::now();
        auto second = first;
        write_input(master, "\x1b[");
        std::thread rest([this, &second] {
            std::this_thread::sleep_for(10ms);
            second = std::chrono::steady_clock::now();
            write_input(master, "A");
        });
        read_keys(*backend, keys, backend->now() + Millis{2000});
        rest.join();
        in_time = second - first < KeyDecoder::ESCAPE_WAIT;
        if (in_time)
            EXPECT_EQ(keys, std::deque<std::string>{key::extended(key::UP)});
        else
            read_keys(*backend, keys, backend->now() + Millis{200});  // what is left of it
    }
    if (!in_time) GTEST_SKIP() << "every second half came after the Escape wait on this machine";
}

// A game slow to come back for its keys must not find an Escape in the first half of a
// sequence whose rest is already waiting.
TEST_F(Pty, ASequenceSplitByAReadIsOneKeyHoweverLateTheNextRead) {
    struct Case {
        const char* what;
        std::string first;
        std::string rest;
    };
    for (const Case& c : {Case{"after ESC", "\x1b", "[A"}, Case{"after ESC [", "\x1b[", "A"}}) {
        SCOPED_TRACE(c.what);
        std::deque<std::string> keys;
        // The first half taken in, and the read back before the Escape wait is over. A machine
        // so loaded that the read itself outlasts the wait (under qemu, at the lowest priority)
        // rightly finds a lone Escape: that try shows nothing, and another is made.
        bool taken_in = false;
        for (int attempt = 0; attempt < 5 && !taken_in; ++attempt) {
            open_backend();
            keys.clear();
            const Millis start = backend->now();
            write_input(master, c.first);
            wait_readable(slave);
            read_keys(*backend, keys, start + KeyDecoder::ESCAPE_WAIT / 2);
            taken_in = backend->now() - start < KeyDecoder::ESCAPE_WAIT;
            if (taken_in)
                ASSERT_EQ(keys, std::deque<std::string>{});
            else
                backend.reset();
        }
        if (!taken_in) GTEST_SKIP() << "every read outlasted the Escape wait on this machine";
        std::this_thread::sleep_for(KeyDecoder::ESCAPE_WAIT * 3);
        write_input(master, c.rest);
        wait_readable(slave);
        read_keys(*backend, keys, backend->now() + 1000ms);
        EXPECT_EQ(keys, std::deque<std::string>{key::extended(key::UP)});
        backend.reset();
    }
}

// The locale says how a terminal set to 8-bit controls sends CSI.
TEST_F(Pty, EightBitControlsAreReadAsTheLocaleSendsThem) {
    const char* old_lc_all = std::getenv("LC_ALL");
    const std::string saved = old_lc_all != nullptr ? old_lc_all : "";
    struct Case {
        const char* locale;
        std::string bytes;
    };
    for (const Case& c : {Case{"C",
                               "\x9b"
                               "A"},
                          Case{"C.UTF-8",
                               "\xc2\x9b"
                               "A"}}) {
        SCOPED_TRACE(c.locale);
        ::setenv("LC_ALL", c.locale, 1);
        open_backend();
        write_input(master, c.bytes);
        std::deque<std::string> keys;
        read_keys(*backend, keys, backend->now() + 1000ms);
        EXPECT_EQ(keys, std::deque<std::string>{key::extended(key::UP)});
        backend.reset();
    }
    if (old_lc_all != nullptr) {
        ::setenv("LC_ALL", saved.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
}

TEST_F(Pty, ReadKeysReturnsAtItsDeadlineAndOnlyLooksWhenItHasPassed) {
    open_backend();
    std::deque<std::string> keys;
    Millis start = backend->now();
    read_keys(*backend, keys, start + Millis{100});
    EXPECT_TRUE(keys.empty());
    EXPECT_GE(backend->now() - start, Millis{100});
    EXPECT_LT(backend->now() - start, Millis{2000});

    start = backend->now();
    read_keys(*backend, keys, start);
    EXPECT_TRUE(keys.empty());
    EXPECT_LT(backend->now() - start, Millis{500});

    write_input(master, "x");
    std::this_thread::sleep_for(20ms);
    read_keys(*backend, keys, backend->now() - Millis{5});
    EXPECT_EQ(keys, std::deque<std::string>{"x"});
}

TEST_F(Pty, SigtermDuringAWaitEndsTheRunAsInterrupted) {
    open_backend();
    const pthread_t waiter = ::pthread_self();
    std::thread sender([waiter] {
        std::this_thread::sleep_for(50ms);
        ::pthread_kill(waiter, SIGTERM);
    });
    std::deque<std::string> keys;
    EXPECT_EQ(backend->ending_signal(), 0);
    read_keys(*backend, keys, backend->now() + Millis{5000});
    const std::optional<Ending> ending = backend->ended();
    sender.join();
    EXPECT_EQ(ending, Ending::INTERRUPTED);
    EXPECT_EQ(backend->ending_signal(), SIGTERM);

    backend.reset();
    struct sigaction action {};
    ::sigaction(SIGTERM, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
    EXPECT_TRUE(settings_given_back());
}

// A handler must never block on the pipe that wakes the wait, nor a child inherit it.
TEST_F(Pty, TheWakePipeIsNonBlockingAndClosedOnExec) {
    open_backend();
    const int fd = signals::wake_fd();
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(Pty, TheWindowClosedEndsTheWaitAsAHangup) {
    open_backend();
    read_output(master);
    ::close(master);
    master = -1;
    std::deque<std::string> keys;
    read_keys(*backend, keys, backend->now() + Millis{5000});
    const std::optional<Ending> ending = backend->ended();
    EXPECT_EQ(ending, Ending::INTERRUPTED);
    EXPECT_EQ(backend->ending_signal(), SIGHUP);
}

struct EndCase {
    const char* name;
    int term_rows;
    int last_text_row;  // 0: nothing on the screen
    int cursor_row;     // where the shell's prompt goes
    int scrolls;
};

TEST(PtyEnd, TheLastScreenStaysWithTheCursorBelowItAndTheModesRestored) {
    const std::vector<EndCase> cases{
        {"text on row 8", 25, 8, 9, 0},
        {"an empty screen", 25, 0, 1, 0},
        {"text on the terminal's last row", 25, 25, 25, 1},
        {"text on row 24 of 24", 24, 24, 24, 1},
        {"text on row 24 of 40", 40, 24, 25, 0},
    };
    for (const EndCase& c : cases) {
        struct winsize size {};
        size.ws_row = static_cast<unsigned short>(c.term_rows);
        size.ws_col = 80;
        int master = -1;
        int slave = -1;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
        AnsiInterpreter term(c.term_rows, 80, false, all_capabilities());
        Screen screen;
        if (c.last_text_row != 0) {
            screen.move_cursor(c.last_text_row, 30);
            screen.write("last words");
        }
        {
            std::string error;
            std::unique_ptr<TerminalBackend> backend =
                TerminalBackend::open_on(slave, slave, error);
            ASSERT_NE(backend, nullptr) << error;
            backend->present(screen);
        }
        term.feed(read_output(master));
        EXPECT_EQ(term.errors(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(term.cursor_row(), c.cursor_row) << c.name;
        EXPECT_EQ(term.cursor_col(), 1) << c.name;
        EXPECT_EQ(term.scrolls(), c.scrolls) << c.name;
        EXPECT_TRUE(term.cursor_visible()) << c.name;
        EXPECT_TRUE(term.autowrap()) << c.name;
        EXPECT_FALSE(term.keypad_application()) << c.name;
        EXPECT_EQ(term.pen().fg, 0) << c.name;
        EXPECT_EQ(term.pen().bg, 0) << c.name;
        EXPECT_FALSE(term.pen().blink || term.pen().reverse) << c.name;
        if (c.last_text_row != 0) {
            const int row = c.last_text_row - c.scrolls;
            EXPECT_EQ(term.cell(row, 30).cp, U'l') << c.name;
        }
        ::close(master);
        ::close(slave);
    }
}

// Where the terminal has no suspend character, Ctrl+Z is a key like any other; where it
// has one of its own, that one is the key that stops, and Ctrl+Z is a key.
TEST_F(Pty, OnlyTheTerminalsOwnSuspendCharacterStops) {
    for (const cc_t suspend : {static_cast<cc_t>(_POSIX_VDISABLE), static_cast<cc_t>(0x1c)}) {
        SCOPED_TRACE(static_cast<int>(suspend));
        TearDown();
        open_pty(25, 80);
        struct termios settings {};
        ASSERT_EQ(::tcgetattr(slave, &settings), 0);
        settings.c_cc[VSUSP] = suspend;
        ASSERT_EQ(::tcsetattr(slave, TCSANOW, &settings), 0);
        open_backend();
        read_output(master);
        write_input(master,
                    "\x1a"
                    "d");
        std::deque<std::string> keys;
        while (keys.size() < 2) {
            const std::size_t before = keys.size();
            read_keys(*backend, keys, backend->now() + 2000ms);
            ASSERT_GT(keys.size(), before);
        }
        EXPECT_EQ(keys, (std::deque<std::string>{key::plain(key::CTRL_Z), "d"}));
    }
}

TEST_F(Pty, TooSmallShowsANoticeAndTheWholeScreenComesBackWithTheSize) {
    TearDown();
    open_pty(20, 60);
    open_backend();
    Screen screen;
    screen.move_cursor(2, 2);
    screen.write("the game goes on");
    backend->present(screen);
    // The notice goes out with the first screen, in its place.
    const std::string start = read_output(master);
    EXPECT_NE(start.find("qolt needs a terminal of at least 80 x 23 (now 60 x 20)"),
              std::string::npos);
    EXPECT_EQ(start.find("the game goes on"), std::string::npos);
    backend->present(screen);
    EXPECT_EQ(read_output(master), "");

    resize(18, 30);
    std::deque<std::string> keys;
    read_keys(*backend, keys, backend->now());
    const std::string narrow = read_output(master);
    // Broken at blanks to the width, every word in sight.
    AnsiInterpreter small(18, 30, false, all_capabilities());
    small.feed(narrow);
    const auto row = [&small](int r) {
        std::string text;
        for (int c = 1; c <= 30; ++c) text += static_cast<char>(small.cell(r, c).cp);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(row(1), "qolt needs a terminal of at");
    EXPECT_EQ(row(2), "least 80 x 23 (now 30 x 18)");
    EXPECT_EQ(row(3), "Make the window larger, or");
    EXPECT_EQ(row(4), "press Escape to leave.");

    // Keys typed meanwhile would act on a screen nobody sees.
    write_input(master, "d ");
    read_keys(*backend, keys, backend->now() + 100ms);
    EXPECT_EQ(keys, std::deque<std::string>{});

    resize(24, 80);
    screen.move_cursor(3, 2);
    screen.write("and on");
    backend->present(screen);
    AnsiInterpreter t(24, 80, false, all_capabilities());
    t.feed(read_output(master));
    EXPECT_EQ(t.errors(), std::vector<std::string>{});
    EXPECT_EQ(difference(t, screen, 24, true), "");
}

TEST_F(Pty, EscapeLeavesWhileTheNoticeShows) {
    TearDown();
    open_pty(20, 60);
    open_backend();
    read_output(master);
    write_input(master, "\x1b");
    std::deque<std::string> keys;
    read_keys(*backend, keys, std::nullopt);
    const std::optional<Ending> ending = backend->ended();
    EXPECT_EQ(ending, Ending::LEFT);
    EXPECT_EQ(backend->ending_signal(), 0);
    backend.reset();
    AnsiInterpreter t(20, 60, false);
    t.feed(read_output(master));
    EXPECT_EQ(t.cursor_row(), 3);
    EXPECT_TRUE(t.cursor_visible());
}

TEST_F(Pty, AResizeRepaintsTheWholeScreen) {
    open_backend();
    Screen screen;
    screen.move_cursor(5, 5);
    screen.write("before");
    backend->present(screen);
    read_output(master);

    resize(30, 100);
    std::deque<std::string> keys;
    read_keys(*backend, keys, backend->now());
    const AnsiInterpreter t = repainted(30, 100);
    EXPECT_EQ(difference(t, screen, 25, true), "");
}

// Starts `child` in a process of its own; it never comes back into the tests.
template <typename Child>
pid_t spawn(Child child) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        child();
        ::_exit(0);
    }
    return pid;
}

template <typename Child>
int run_in_child(Child child) {
    const pid_t pid = spawn(child);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST_F(Pty, ACrashGivesTheTerminalBackAndStillDiesOfItsSignal) {
    const int status = run_in_child([this] {
        no_core_dumps();
        auto crashing = open_or_exit(slave);
        Screen screen;
        screen.set_color(20, 1);
        screen.write("about to crash");
        crashing->present(screen);
        std::abort();
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);

    term.feed(read_output(master));
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_TRUE(term.autowrap());
    EXPECT_EQ(term.pen().fg, 0);
    EXPECT_EQ(term.pen().bg, 0);
    EXPECT_FALSE(term.pen().blink);
    EXPECT_EQ(term.cursor_row(), 25);
    EXPECT_TRUE(settings_given_back());
}

TEST_F(Pty, AStopFromOutsideGivesTheTerminalBackAndAContinueTakesItAgain) {
    const pid_t pid = spawn([this] {
        // A process group of its own, so that the stop is not discarded as orphaned.
        ::setpgid(0, 0);
        auto game = open_or_exit(slave);
        Screen screen;
        screen.write("still here");
        until_the_run_ends(game, [&] {
            std::deque<std::string> keys;
            while (!game->ended()) {
                game->present(screen);
                read_keys(*game, keys, std::nullopt);
            }
        });
    });
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(taken_raw());

    ::kill(pid, SIGTSTP);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_TRUE(settings_given_back());
    AnsiInterpreter& given_back = shown();
    EXPECT_TRUE(given_back.cursor_visible());
    EXPECT_TRUE(given_back.autowrap());
    EXPECT_EQ(given_back.cursor_row(), 2);

    ::kill(pid, SIGCONT);
    EXPECT_TRUE(taken_raw());
    const AnsiInterpreter again = repainted(25, 80);
    Screen expected;
    expected.write("still here");
    EXPECT_EQ(difference(again, expected, 25, true), "");

    ::kill(pid, SIGTERM);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(settings_given_back());
}

// Waits up to five seconds for `pid` to end; then kills it, so that a test never hangs.
int status_within_seconds(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "still running five seconds after the signal";
    return status;
}

// A terminal that stops reading (a stalled link, scroll lock) must not keep the game
// from ending: the output waiting for it is dropped. A crash must not wait for it either.
TEST_F(Pty, AnExitSignalEndsTheGameWhileTheTerminalTakesNoOutput) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT}) {
        SCOPED_TRACE(signal);
        TearDown();
        open_pty(25, 80);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = spawn([&] {
            no_core_dumps();
            auto game = open_or_exit(slave);
            // As a terminal in scroll lock: what the game writes waits.
            if (::tcflow(slave, TCOOFF) != 0) ::_exit(3);
            [[maybe_unused]] const ssize_t n = ::write(ready[1], "r", 1);
            until_the_run_ends(game, [&] {
                Screen screen;
                std::deque<std::string> keys;
                for (char c = 'a'; !game->ended(); c = c == 'z' ? 'a' : static_cast<char>(c + 1)) {
                    screen.move_cursor(1, 1);
                    for (int row = 0; row < 24; ++row) screen.print_line(std::string(79, c));
                    game->present(screen);
                    read_keys(*game, keys, game->now());
                }
            });
        });
        ASSERT_GT(pid, 0);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ::kill(pid, signal);
        const int status = status_within_seconds(pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(settings_given_back());
    }
}

// Runs a game that waits for keys in a child of its own and returns its pid once the
// terminal is taken; `before` runs first in the child.
template <typename Before>
pid_t spawn_waiting_game(int slave, Before before) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = spawn([&] {
        no_core_dumps();
        before();
        auto game = open_or_exit(slave);
        until_the_run_ends(game, [&] {
            Screen screen;
            screen.write("still here");
            game->present(screen);
            [[maybe_unused]] const ssize_t n = ::write(ready[1], "r", 1);
            std::deque<std::string> keys;
            while (!game->ended()) read_keys(*game, keys, std::nullopt);
        });
    });
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    return started ? pid : -1;
}

// Signals the game has no use for and that end a process by default give the terminal
// back first, then end it as they would have.
TEST_F(Pty, EverySignalThatEndsTheProcessGivesTheTerminalBackFirst) {
    for (const int signal : {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP,
                             SIGVTALRM, SIGPROF, SIGPOLL, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(::strsignal(signal));
        TearDown();
        open_pty(25, 80);
        term = AnsiInterpreter(25, 80, false, all_capabilities());
        const pid_t pid = spawn_waiting_game(slave, [] {});
        ASSERT_GT(pid, 0);
        ::kill(pid, signal);
        const int status = status_within_seconds(pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(settings_given_back());
        AnsiInterpreter& given_back = shown();
        EXPECT_TRUE(given_back.cursor_visible());
        EXPECT_TRUE(given_back.autowrap());
    }
}

// nohup and shells without job control start programs with some signals ignored.
TEST_F(Pty, ASignalIgnoredByWhoeverStartedTheGameStaysIgnored) {
    const pid_t pid = spawn_waiting_game(slave, [] {
        ::signal(SIGUSR1, SIG_IGN);
        ::signal(SIGPIPE, SIG_IGN);
    });
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGUSR1);
    ::kill(pid, SIGPIPE);
    ::kill(pid, SIGTERM);
    const int status = status_within_seconds(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// A stop that a continue has overtaken before the game could act on it is no stop: the
// game must not stay stopped after the continue.
TEST_F(Pty, AStopOvertakenByAContinueLeavesTheGameRunning) {
    const pid_t pid = spawn([this] {
        ::setpgid(0, 0);  // not orphaned, so a stop would stop it
        auto game = open_or_exit(slave);
        ::raise(SIGTSTP);
        ::raise(SIGCONT);
        std::deque<std::string> keys;
        read_keys(*game, keys, game->now());
        game.reset();
        ::_exit(0);
    });
    ASSERT_GT(pid, 0);
    int status = 0;
    bool reported = false;
    for (int i = 0; i < 500 && !reported; ++i) {
        reported = ::waitpid(pid, &status, WNOHANG | WUNTRACED) == pid;
        if (!reported) std::this_thread::sleep_for(10ms);
    }
    if (!reported || !WIFEXITED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(reported) << "still running five seconds on";
    EXPECT_FALSE(WIFSTOPPED(status)) << "stopped after the continue";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// An entry with a mouse key, as xterm's has.
testing::EntrySource mouse_entry() {
    testing::EntrySource source = testing::xterm_like();
    source.strings[355] = "\x1b[<";
    return source;
}

struct MousePty : Pty {
    TermEntry mouse_term{"qolt-mouse", mouse_entry()};

    // What waits for the shell once the game is gone, read as it would (not in lines: it
    // counts even without a line end).
    // Bytes written to the master a moment ago may still be on their way to the slave's
    // line discipline: those the shell is `expected` to find are waited for (2 s at most).
    int bytes_left_for_the_shell(int expected) const {
        struct termios settings {};
        EXPECT_EQ(::tcgetattr(slave, &settings), 0);
        settings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        EXPECT_EQ(::tcsetattr(slave, TCSANOW, &settings), 0);
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        int pending = -1;
        for (;;) {
            EXPECT_EQ(::ioctl(slave, FIONREAD, &pending), 0);
            if (pending >= expected || std::chrono::steady_clock::now() >= deadline) break;
            if (pending > 0) std::this_thread::sleep_for(1ms);  // readable already: poll would spin
            struct pollfd readable {
                slave, POLLIN, 0
            };
            ::poll(&readable, 1, 20);
        }
        return pending;
    }
};

bool reports_mouse(const AnsiInterpreter& term) { return term.mouse_buttons() || term.mouse_sgr(); }

TEST_F(MousePty, ReportsSplitAcrossReadsAreClicksOnTheRowsTheTerminalShows) {
    TearDown();
    open_pty(23, 100);
    open_backend();
    Screen screen;
    screen.write("top row");
    backend->present(screen);
    AnsiInterpreter& t = shown();
    EXPECT_TRUE(t.mouse_buttons() && t.mouse_sgr());

    std::deque<std::string> keys;
    write_input(master, "\x1b[<0;12");
    std::thread rest([this] {
        std::this_thread::sleep_for(20ms);
        write_input(master, ";5M\x1b[<0;12;5m");
    });
    read_keys(*backend, keys, backend->now() + 2000ms);
    rest.join();
    EXPECT_EQ(keys, (std::deque<std::string>{click_word({MouseButton::LEFT, 5, 12}),
                                             click_word({MouseButton::LEFT, 5, 12, false})}));

    // Typing on row 24 moves the view down one: the terminal's row 1 shows row 2. Column
    // 81 is on the terminal, not on the screen.
    screen.move_cursor(24, 1);
    screen.write("row 24");
    screen.set_cursor_visible(true);
    backend->present(screen);
    keys.clear();
    write_input(master, "\x1b[<2;3;1M\x1b[<0;81;2M\x1b[<0;3;23M");
    read_keys(*backend, keys, backend->now() + 2000ms);
    EXPECT_EQ(keys, (std::deque<std::string>{click_word({MouseButton::RIGHT, 2, 3}),
                                             click_word({MouseButton::LEFT, 24, 3})}));
}

TEST_F(MousePty, TheReleaseOfAClickThatEndsTheGameNeverReachesTheShell) {
    open_backend();
    Screen screen;
    backend->present(screen);
    std::deque<std::string> keys;
    write_input(master, "\x1b[<0;12;5M");
    read_keys(*backend, keys, backend->now() + 2000ms);
    ASSERT_EQ(keys, std::deque<std::string>{click_word({MouseButton::LEFT, 5, 12})});

    // The game leaves on the press; the terminal sends the release a moment later.
    std::thread release([this] {
        std::this_thread::sleep_for(100ms);
        write_input(master, "\x1b[<0;12;5m");
    });
    backend.reset();
    release.join();
    EXPECT_EQ(bytes_left_for_the_shell(0), 0);
    EXPECT_FALSE(reports_mouse(shown()));
}

// Only a press the game took last can have ended it. A button held down since long
// before is not waited for on the way out: the bytes that come afterwards find the
// terminal given back at once.
TEST_F(MousePty, AButtonHeldFromLongBeforeIsNotWaitedForOnTheWayOut) {
    for (const bool press_last : {true, false}) {
        SCOPED_TRACE(press_last ? "the press came last" : "a key came after the press");
        TearDown();
        open_pty(25, 80);
        open_backend();
        Screen screen;
        backend->present(screen);
        std::deque<std::string> keys;
        write_input(master, "\x1b[<0;12;5M");
        read_keys(*backend, keys, backend->now() + 2000ms);
        if (!press_last) {
            write_input(master, "x");
            read_keys(*backend, keys, backend->now() + 2000ms);
        }
        ASSERT_EQ(keys.size(), press_last ? 1U : 2U);
        // 250 ms after the way out began: within the wait for a release, long after a
        // way out that waits for none.
        std::thread late([this] {
            std::this_thread::sleep_for(250ms);
            write_input(master, "zz");
        });
        backend.reset();
        late.join();
        // Waiting, the game read them and they went with the keys it never used.
        const int left = press_last ? 0 : 2;
        EXPECT_EQ(bytes_left_for_the_shell(left), left);
    }
}

TEST_F(MousePty, ClicksWhileTheNoticeShowsAreDropped) {
    TearDown();
    open_pty(20, 60);
    open_backend();
    read_output(master);
    write_input(master, "\x1b[<0;3;3M");
    std::deque<std::string> keys;
    read_keys(*backend, keys, backend->now() + 100ms);
    EXPECT_EQ(keys, std::deque<std::string>{});
}

struct WayOut {
    const char* name;
    // In the child, just before the game waits for a key; none: the game's own end
    // (Escape, a win, a loss, Ctrl+C in number entry), which returns from the run.
    void (*take)();
    int signal;  // what the child dies of; 0: it exits
};

void crash() { std::abort(); }

TEST_F(MousePty, ReportingIsTurnedOffOnEveryWayOut) {
    const std::vector<WayOut> ways{
        {"the game's own end", nullptr, 0},
        {"SIGTERM", [] { ::raise(SIGTERM); }, SIGTERM},
        {"SIGINT", [] { ::raise(SIGINT); }, SIGINT},
        {"SIGHUP", [] { ::raise(SIGHUP); }, SIGHUP},
        {"SIGQUIT", [] { ::raise(SIGQUIT); }, SIGQUIT},
        {"a crash", crash, SIGABRT},
        // SIGILL, not SIGSEGV: the address sanitizer takes SIGSEGV for its own.
        {"a crash of another kind", [] { ::raise(SIGILL); }, SIGILL},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        const int status = run_in_child([this, &way] {
            no_core_dumps();
            auto game = open_or_exit(slave);
            until_the_run_ends(game, [&] {
                Screen screen;
                screen.write("playing");
                game->present(screen);
                if (way.take != nullptr) {
                    way.take();
                    std::deque<std::string> keys;
                    read_keys(*game, keys, std::nullopt);
                }
            });
        });
        if (way.signal == 0) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), way.signal);
        }
        const std::string out = read_output(master);
        EXPECT_NE(out.find("\x1b[?1000h\x1b[?1006h"), std::string::npos);
        AnsiInterpreter t(25, 80, false, all_capabilities());
        t.feed(out);
        EXPECT_EQ(t.errors(), std::vector<std::string>{});
        EXPECT_FALSE(reports_mouse(t));
        EXPECT_TRUE(t.cursor_visible());
        EXPECT_TRUE(settings_given_back());
    }
}

TEST_F(MousePty, OffWhileStoppedAndOnAgainOnceContinued) {
    const pid_t pid = spawn([this] {
        ::setpgid(0, 0);
        auto game = open_or_exit(slave);
        until_the_run_ends(game, [&] {
            std::deque<std::string> keys;
            while (!game->ended()) {
                game->present(Screen{});
                read_keys(*game, keys, std::nullopt);
            }
        });
    });
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(taken_raw());
    EXPECT_TRUE(shown().mouse_buttons());

    ::kill(pid, SIGTSTP);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_FALSE(reports_mouse(shown()));

    ::kill(pid, SIGCONT);
    ASSERT_TRUE(taken_raw());
    AnsiInterpreter& again = shown();
    EXPECT_TRUE(again.mouse_buttons() && again.mouse_sgr());

    ::kill(pid, SIGTERM);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(reports_mouse(shown()));
}

struct Opened {
    int status;         // the child's: it exits 0 if a backend opened, 1 if not
    std::string error;  // what the opening said
};

// Opens the backend in a child, after `setup` there, as the game's main does.
template <typename Setup>
Opened open_in_child(Setup setup) {
    int report[2];
    if (::pipe(report) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {-1, ""};
    }
    const int status = run_in_child([&] {
        ::close(report[0]);
        setup();
        std::string error;
        auto backend = TerminalBackend::open(error);
        [[maybe_unused]] const ssize_t n = ::write(report[1], error.data(), error.size());
        ::_exit(backend ? 0 : 1);
    });
    ::close(report[1]);
    Opened opened{status, read_output(report[0])};
    ::close(report[0]);
    return opened;
}

TEST(NoTerminal, OpenSaysSoInOneLine) {
    const Opened opened = open_in_child([] {
        ::setsid();  // no controlling terminal, so /dev/tty cannot be opened
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
    });
    ASSERT_TRUE(WIFEXITED(opened.status));
    EXPECT_EQ(WEXITSTATUS(opened.status), 1);
    EXPECT_EQ(opened.error,
              "no terminal to play on (stdin is not a terminal and /dev/tty cannot be opened)");
}

// A terminal that cannot place its cursor cannot show the game: the game says so and does
// not start. A terminal with no entry gets what every terminal has.
TEST_F(Pty, ATerminalThatCannotPlaceTheCursorIsNoTerminalToPlayOn) {
    const std::string dir = temporary_terminfo_dir();
    ASSERT_FALSE(dir.empty());
    testing::EntrySource no_cursor;
    no_cursor.strings = {{130, "\x1bM"}};
    testing::write_entry(dir, "qolt-no-cursor", testing::compiled_entry(no_cursor));
    testing::write_entry(dir, "qolt-cursor", testing::compiled_entry(testing::xterm_like()));
    struct Case {
        const char* term;
        std::string error;  // empty: the game starts
    };
    for (const Case& c :
         {Case{"dumb", "no terminal to play on (TERM=dumb cannot place the cursor)"},
          Case{"qolt-no-cursor",
               "no terminal to play on (TERM=qolt-no-cursor cannot place the cursor)"},
          Case{"qolt-cursor", ""}, Case{"qolt-no-such-terminal", ""}}) {
        SCOPED_TRACE(c.term);
        const Opened opened = open_in_child([&] {
            ::dup2(slave, STDIN_FILENO);
            ::dup2(slave, STDOUT_FILENO);
            ::setenv("TERMINFO", dir.c_str(), 1);
            ::setenv("TERM", c.term, 1);
        });
        ASSERT_TRUE(WIFEXITED(opened.status));
        EXPECT_EQ(WEXITSTATUS(opened.status), c.error.empty() ? 0 : 1);
        EXPECT_EQ(opened.error, c.error);
        read_output(master);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qolt

namespace qolt {
namespace {

TEST(LocaleNamesUtf8, FirstSetVariableDecides) {
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "en_US.utf8", true},
        {nullptr, nullptr, "de_DE.Utf-8@euro", true},
        {nullptr, nullptr, "en_US.ISO-8859-1", false},
        {nullptr, nullptr, "C", false},
        {"C", nullptr, "en_US.UTF-8", false},
        {"", "POSIX", "en_US.UTF-8", false},
        {"", "", "en_US.UTF-8", true},
        {nullptr, "en_GB.UTF-8", "C", true},
        {"fr_FR.UTF-8", "C", "C", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " +
                     (c.lc_ctype ? c.lc_ctype : "-") + " " + (c.lang ? c.lang : "-"));
        EXPECT_EQ(locale_names_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8);
    }
}

}  // namespace
}  // namespace qolt
