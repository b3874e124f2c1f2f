/*
 * Checks which terminfo entry the search settles on and what the environment then changes in the
 * capabilities read from it. Apart from a check against the system's own xterm entry, each test
 * compiles small entries into a temporary directory, points a hand-filled TerminalEnvironment at
 * it and compares the answers with expected ones. The process's own variables are never read, so
 * the tests do not depend on the shell that starts them. The system directories are still searched
 * after the temporary ones, which is why most made-up terminals have names no system is likely to
 * have.
 */
#include "platform/posix/terminfo_search.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testing/terminfo_entry.h"

namespace qolt {
namespace {

using testing::compiled_entry;
using testing::EntrySource;
using testing::write_entry;
using testing::xterm_like;

// The positions in the tables are the compiler's: the system's own entry must say what
// infocmp says of xterm.
TEST(TerminfoEntry, TheSystemsXtermEntry) {
    // The paths only tell whether there is an entry to compare with. The lookup itself goes
    // through the system directories, /etc/terminfo first, since no other variable is set in env.
    for (const char* path : {"/lib/terminfo/x/xterm", "/usr/share/terminfo/x/xterm"}) {
        if (!std::filesystem::exists(path)) continue;
        TerminalEnvironment env;
        env.term = "xterm";
        TerminalCaps xterm = all_capabilities();
        xterm.mouse_reports = true;
        EXPECT_EQ(terminal_capabilities(env), xterm);
        return;
    }
    GTEST_SKIP() << "no xterm entry installed";
}

// Gives each test an empty directory of its own and removes it with all the entries written there.
struct TerminfoSearch : ::testing::Test {
    void SetUp() override {
        // An array and not a pointer to the literal, because mkdtemp writes the name it chose over
        // the X's.
        char pattern[] = "/tmp/qolt-terminfo-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

TEST_F(TerminfoSearch, TheFirstDirectoryWithTheEntryDecides) {
    // Each entry has a single capability, and a different one, so the capabilities that come back
    // tell which file was read.
    EntrySource repeat_only;
    repeat_only.strings = {{121, "%p1%c\x1b[%p2%{1}%-%db"}};
    EntrySource index_only;
    index_only.strings = {{130, "\x1bM"}};
    TerminalCaps repeat_caps;
    repeat_caps.repeat = true;
    repeat_caps.repeat_beyond_ascii = true;
    TerminalCaps index_caps;
    index_caps.reverse_index = true;

    // qolt-a lies in two directories with different contents: repeat_caps for it proves that
    // TERMINFO is searched before HOME. The other names lie in one place each, so finding them
    // proves that the search goes on past directories without the entry.
    write_entry(root / "terminfo", "qolt-a", compiled_entry(repeat_only));
    write_entry(root / "home/.terminfo", "qolt-a", compiled_entry(index_only));
    write_entry(root / "home/.terminfo", "qolt-b", compiled_entry(index_only));
    write_entry(root / "dirs1", "qolt-c", compiled_entry(repeat_only));
    // Some systems file entries under the first letter's code in hexadecimal.
    std::filesystem::create_directories(root / "dirs2/71");
    {
        // 'q' is 0x71, so after "q" the search tries "71" in each directory. The file is written
        // by hand to have it under that name alone.
        const std::string bytes = compiled_entry(index_only);
        std::FILE* f = std::fopen((root / "dirs2/71/qolt-d").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    TerminalEnvironment env;
    env.terminfo = (root / "terminfo").string();
    env.home = (root / "home").string();
    // The doubled colon leaves an empty element between dirs1 and dirs2, which stands for the
    // system directories.
    env.terminfo_dirs = (root / "dirs1").string() + "::" + (root / "dirs2").string();
    struct Case {
        const char* term;
        TerminalCaps expected;
    };
    // The last three find nothing and get all capabilities off: a name without an entry, an empty
    // name and one with a slash. Joined to the first directory, the last would give
    // terminfo/./../terminfo/q/qolt-a, which leads back to qolt-a's entry, so only the refusal of
    // slashes keeps repeat_caps from coming back.
    for (const Case& c :
         {Case{"qolt-a", repeat_caps}, Case{"qolt-b", index_caps}, Case{"qolt-c", repeat_caps},
          Case{"qolt-d", index_caps}, Case{"qolt-none", TerminalCaps{}}, Case{"", TerminalCaps{}},
          Case{"../terminfo/q/qolt-a", TerminalCaps{}}}) {
        env.term = c.term;
        EXPECT_EQ(terminal_capabilities(env), c.expected) << c.term;
    }

    const std::vector<std::string> dirs = terminfo_directories(env);
    // The system directories come twice, once for the empty element and once as the end of every
    // search; repeats are not removed.
    const std::vector<std::string> expected{
        env.terminfo.value(),      (root / "home/.terminfo").string(),
        (root / "dirs1").string(), "/etc/terminfo",
        "/lib/terminfo",           "/usr/share/terminfo",
        (root / "dirs2").string(), "/etc/terminfo",
        "/lib/terminfo",           "/usr/share/terminfo"};
    EXPECT_EQ(dirs, expected);
}

// The start reads the entry once for both answers; they are the ones each question alone gets.
TEST_F(TerminfoSearch, OneSearchAnswersBothQuestions) {
    EntrySource places;
    places.strings = {{10, "\x1b[%i%p1%d;%p2%dH"}, {130, "\x1bM"}};
    EntrySource cannot_place;
    cannot_place.strings = {{130, "\x1bM"}};
    write_entry(root, "qolt-cup", compiled_entry(places));
    write_entry(root, "qolt-nocup", compiled_entry(cannot_place));
    // This entry can place the cursor, so a false for "dumb" can come only from the name. Its
    // capabilities are still read from the entry.
    write_entry(root, "dumb", compiled_entry(places));
    TerminalCaps index_caps;
    index_caps.reverse_index = true;

    TerminalEnvironment env;
    env.terminfo = root.string();
    struct Case {
        const char* term;
        bool places_cursor;
        TerminalCaps caps;
    };
    // A terminal without an entry is taken to place its cursor, yet has no capabilities; an entry
    // that lacks the cursor string answers false but keeps its other capabilities.
    for (const Case& c :
         {Case{"qolt-cup", true, index_caps}, Case{"qolt-nocup", false, index_caps},
          Case{"dumb", false, index_caps}, Case{"qolt-none", true, TerminalCaps{}}}) {
        env.term = c.term;
        const TerminalProfile profile = terminal_profile(env);
        EXPECT_EQ(profile.places_cursor, c.places_cursor) << c.term;
        EXPECT_EQ(profile.caps, c.caps) << c.term;
        EXPECT_EQ(terminal_places_cursor(env), c.places_cursor) << c.term;
        EXPECT_EQ(terminal_capabilities(env), c.caps) << c.term;
    }
}

// An entry that is no regular file (a FIFO nobody writes to, a link to a terminal) would
// block the start in its read: it counts as missing, and the search goes on.
TEST_F(TerminfoSearch, AnEntryThatIsNoRegularFileIsPassedOver) {
    int master = -1;
    int slave = -1;
    // Both ends stay open until the loop is done, so that the link leads to a live terminal while
    // the search opens it.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::filesystem::create_directories(root / "odd/q");
    ASSERT_EQ(::mkfifo((root / "odd/q/qolt-fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(::ttyname(slave), root / "odd/q/qolt-tty");
    std::filesystem::create_directory(root / "odd/q/qolt-dir");
    EntrySource index_only;
    index_only.strings = {{130, "\x1bM"}};
    TerminalCaps index_caps;
    index_caps.reverse_index = true;

    TerminalEnvironment env;
    // The odd files are found first and the good entries after them, so index_caps comes back only
    // if the search passes over the odd one and continues.
    env.terminfo = (root / "odd").string();
    env.terminfo_dirs = (root / "good").string();
    for (const char* term : {"qolt-fifo", "qolt-tty", "qolt-dir"}) {
        write_entry(root / "good", term, compiled_entry(index_only));
        env.term = term;
        EXPECT_EQ(terminal_capabilities(env), index_caps) << term;
    }
    ::close(master);
    ::close(slave);
}

// tmux and GNU screen share the "screen" entries; only tmux erases in the colours in
// effect, erases characters and repeats (ASCII only).
TEST_F(TerminfoSearch, TmuxIsToldFromScreenByTheEnvironment) {
    EntrySource screen_like = xterm_like();
    // What is taken out here is what screen_caps lacks below; under tmux it must come back from
    // the environment alone.
    screen_like.booleans.erase(28);
    screen_like.strings.erase(37);
    screen_like.strings.erase(121);
    write_entry(root, "screen-256color", compiled_entry(screen_like));
    write_entry(root, "tmux-256color", compiled_entry(screen_like));
    write_entry(root, "vt220", compiled_entry(screen_like));
    TerminalCaps screen_caps = all_capabilities();
    screen_caps.back_colour_erase = false;
    screen_caps.erase_chars = false;
    screen_caps.repeat = false;
    screen_caps.repeat_beyond_ascii = false;
    TerminalCaps tmux_caps = all_capabilities();
    // The repeat that tmux adds is for ASCII only, so this one stays off while the other three are
    // on again.
    tmux_caps.repeat_beyond_ascii = false;

    struct Case {
        const char* term;
        bool tmux;
        bool screen;
        TerminalCaps expected;
    };
    // With both variables set nothing is added, as if in GNU screen alone. The vt220 case shows
    // that TMUX is not enough: the name must also begin with "screen" or "tmux".
    for (const Case& c : {Case{"screen-256color", true, false, tmux_caps},
                          Case{"tmux-256color", true, false, tmux_caps},
                          Case{"screen-256color", false, true, screen_caps},
                          Case{"screen-256color", true, true, screen_caps},
                          Case{"screen-256color", false, false, screen_caps},
                          Case{"vt220", true, false, screen_caps}}) {
        TerminalEnvironment env;
        env.term = c.term;
        env.terminfo = root.string();
        env.in_tmux = c.tmux;
        env.in_screen = c.screen;
        EXPECT_EQ(terminal_capabilities(env), c.expected)
            << c.term << " tmux " << c.tmux << " screen " << c.screen;
    }
}

// GNU screen is known by STY, or, where sudo, su -, env -i or ssh dropped it, by a
// screen entry without tmux's TMUX.
TEST_F(TerminfoSearch, NoMouseInsideGnuScreen) {
    EntrySource mouse = xterm_like();
    // The entry itself offers mouse reports, so a false below comes from the name and the
    // variables.
    mouse.strings[355] = "\x1b[M";
    struct Case {
        const char* term;
        bool tmux;
        bool screen;
        bool mouse;
    };
    // STY turns the mouse off whatever the name, even for xterm-256color. Without STY and TMUX,
    // only "screen" itself or a name going on with a dot or a hyphen counts, so "screensaver"
    // keeps its mouse.
    for (const Case& c :
         {Case{"screen-256color", false, false, false}, Case{"screen-256color", true, false, true},
          Case{"screen-256color", false, true, false}, Case{"screen-256color", true, true, false},
          Case{"screen", false, false, false}, Case{"screen", true, false, true},
          Case{"screen.xterm-256color", false, false, false},
          Case{"screen.xterm-256color", false, true, false},
          Case{"tmux-256color", false, false, true}, Case{"xterm-256color", false, false, true},
          Case{"xterm-256color", false, true, false}, Case{"screensaver", false, false, true}}) {
        write_entry(root, c.term, compiled_entry(mouse));
        TerminalEnvironment env;
        env.term = c.term;
        env.terminfo = root.string();
        env.in_tmux = c.tmux;
        env.in_screen = c.screen;
        EXPECT_EQ(terminal_capabilities(env).mouse_reports, c.mouse)
            << c.term << " tmux " << c.tmux << " screen " << c.screen;
    }
}

}  // namespace
}  // namespace qolt
