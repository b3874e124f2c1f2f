/*
 * Checks which compiled terminfo entry the search settles on and which capabilities come out of
 * it. One test reads the system's own xterm entry; the fixture's tests write small entries under a
 * temporary directory and point a hand-filled TerminalEnvironment at it, so the process's real
 * variables play no part. Entries are built to differ in their capabilities, which lets the result
 * of terminal_capabilities() reveal which file was read or which adjustment was made.
 */
#include "platform/posix/terminfo_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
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
    // These paths just decide whether to run or skip. The search goes through its own list,
    // /etc/terminfo first, since with no other variable set it has the system directories alone.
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

struct TerminfoSearch : ::testing::Test {
    void SetUp() override {
        // mkdtemp() writes the chosen name over the X's, so the pattern must be a writable array,
        // not a pointer to a literal.
        char pattern[] = "/tmp/qolt-terminfo-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

TEST_F(TerminfoSearch, TheFirstDirectoryWithTheEntryDecides) {
    // Two entries with disjoint capabilities: repeat means the first was read, reverse index the
    // second.
    EntrySource repeat_only;
    repeat_only.strings = {{121, "%p1%c\x1b[%p2%{1}%-%db"}};
    EntrySource index_only;
    index_only.strings = {{130, "\x1bM"}};
    TerminalCaps repeat_caps;
    repeat_caps.repeat = true;
    repeat_caps.repeat_beyond_ascii = true;
    TerminalCaps index_caps;
    index_caps.reverse_index = true;

    // qolt-a is in both places with different contents, so its expected repeat_caps proves that
    // $TERMINFO comes before ~/.terminfo.
    write_entry(root / "terminfo", "qolt-a", compiled_entry(repeat_only));
    write_entry(root / "home/.terminfo", "qolt-a", compiled_entry(index_only));
    write_entry(root / "home/.terminfo", "qolt-b", compiled_entry(index_only));
    write_entry(root / "dirs1", "qolt-c", compiled_entry(repeat_only));
    // Some systems file entries under the first letter's code in hexadecimal.
    std::filesystem::create_directories(root / "dirs2/71");
    {
        // The letter q is 0x71. The search tries dirs2/q/qolt-d first, fails to open it, then
        // finds dirs2/71/qolt-d.
        const std::string bytes = compiled_entry(index_only);
        std::FILE* f = std::fopen((root / "dirs2/71/qolt-d").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    TerminalEnvironment env;
    env.terminfo = (root / "terminfo").string();
    env.home = (root / "home").string();
    env.terminfo_dirs = (root / "dirs1").string() + "::" + (root / "dirs2").string();
    struct Case {
        const char* term;
        TerminalCaps expected;
    };
    // The last name has to be refused for its slash: joined as terminfo/./../terminfo/q/qolt-a it
    // would reach the qolt-a entry and report repeat.
    for (const Case& c :
         {Case{"qolt-a", repeat_caps}, Case{"qolt-b", index_caps}, Case{"qolt-c", repeat_caps},
          Case{"qolt-d", index_caps}, Case{"qolt-none", TerminalCaps{}}, Case{"", TerminalCaps{}},
          Case{"../terminfo/q/qolt-a", TerminalCaps{}}}) {
        env.term = c.term;
        EXPECT_EQ(terminal_capabilities(env), c.expected) << c.term;
    }

    const std::vector<std::string> dirs = terminfo_directories(env);
    // The system directories come twice, once for the empty element between the two colons and
    // once at the end; duplicates are kept.
    const std::vector<std::string> expected{
        env.terminfo.value(),      (root / "home/.terminfo").string(),
        (root / "dirs1").string(), "/etc/terminfo",
        "/lib/terminfo",           "/usr/share/terminfo",
        (root / "dirs2").string(), "/etc/terminfo",
        "/lib/terminfo",           "/usr/share/terminfo"};
    EXPECT_EQ(dirs, expected);
}

// tmux and GNU screen share the "screen" entries; only tmux erases in the colours in
// effect, erases characters and repeats (ASCII only).
TEST_F(TerminfoSearch, TmuxIsToldFromScreenByTheEnvironment) {
    EntrySource screen_like = xterm_like();
    screen_like.booleans.erase(28);
    screen_like.strings.erase(37);
    screen_like.strings.erase(121);
    // The same bytes go under three names, so differing results can come only from the name and
    // the tmux and screen flags.
    write_entry(root, "screen-256color", compiled_entry(screen_like));
    write_entry(root, "tmux-256color", compiled_entry(screen_like));
    write_entry(root, "vt220", compiled_entry(screen_like));
    TerminalCaps screen_caps = all_capabilities();
    screen_caps.back_colour_erase = false;
    screen_caps.erase_chars = false;
    screen_caps.repeat = false;
    screen_caps.repeat_beyond_ascii = false;
    TerminalCaps tmux_caps = all_capabilities();
    tmux_caps.repeat_beyond_ascii = false;

    struct Case {
        const char* term;
        bool tmux;
        bool screen;
        TerminalCaps expected;
    };
    // The tmux additions need a name starting with "screen" or "tmux", in_tmux set and in_screen
    // clear. With both flags set, or with vt220 inside tmux, the entry's own capabilities stand.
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

}  // namespace
}  // namespace qolt
