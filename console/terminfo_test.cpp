/*
 * Builds compiled terminfo entries from chosen capabilities and checks which of them are reported
 * as usable by the encoder. The first tests hand the bytes straight to capabilities_from_entry;
 * the later ones fill a TerminalEnvironment and call terminal_capabilities, which has to find the
 * entry on disk first. Expected values start from all_capabilities() or an empty TerminalCaps and
 * change single flags, so one wrong flag fails the comparison. The search tests write their
 * entries below a temporary root before they look anything up.
 */
#include "console/terminfo.h"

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

TEST(TerminfoEntry, CapabilitiesCountOnlyInTheFormTheEncoderWrites) {
    struct Case {
        const char* name;
        EntrySource source;
        TerminalCaps expected;
    };
    EntrySource extended = xterm_like();
    extended.extended_numbers = true;
    EntrySource odd_names = xterm_like();
    odd_names.names = "xx";  // three bytes with the NUL: the numbers need a pad byte
    // Keys are positions in the compiled tables: boolean 28 is back-colour erase, string 37 erase
    // characters and string 121 repeat. Losing 121 clears both repeat flags in screen_caps.
    EntrySource screen_like = xterm_like();
    screen_like.booleans.erase(28);
    screen_like.strings.erase(37);
    screen_like.strings.erase(121);
    EntrySource padded;
    // The $<...> parts are terminfo delays, not bytes for the terminal, so these strings must
    // count as the plain EL, ED and RI sequences.
    padded.strings = {{6, "\x1b[K$<3>"}, {7, "\x1b[J$<50>"}, {130, "\x1bM$<5/>"}};
    EntrySource other_forms = xterm_like();
    other_forms.strings[8] = "\x1b[%i%p1%d`";  // HPA, not CHA
    other_forms.strings[130] = "\x1b[T";
    // REP repeats the character already printed, so its count must be one less than the total. For
    // five characters this form sends 5 and would show six; the accepted form, with %{1}%-, sends
    // 4.
    other_forms.strings[121] = "%p1%c\x1b[%p2%db";
    EntrySource cancelled = xterm_like();
    cancelled.strings.erase(37);
    cancelled.cancelled_strings[37] = 1;

    TerminalCaps screen_caps = all_capabilities();
    screen_caps.back_colour_erase = false;
    screen_caps.erase_chars = false;
    screen_caps.repeat = false;
    screen_caps.repeat_beyond_ascii = false;
    TerminalCaps padded_caps;
    padded_caps.erase_line = true;
    padded_caps.erase_display = true;
    padded_caps.reverse_index = true;
    TerminalCaps other_caps = all_capabilities();
    other_caps.column_absolute = false;
    other_caps.reverse_index = false;
    other_caps.repeat = false;
    other_caps.repeat_beyond_ascii = false;
    TerminalCaps cancelled_caps = all_capabilities();
    cancelled_caps.erase_chars = false;

    const std::vector<Case> cases{
        {"legacy format", xterm_like(), all_capabilities()},
        {"32-bit numbers", extended, all_capabilities()},
        {"names of odd length", odd_names, all_capabilities()},
        {"no back-colour erase, erase characters or repeat", screen_like, screen_caps},
        {"padding ignored", padded, padded_caps},
        {"other forms of the same ideas", other_forms, other_caps},
        {"a cancelled capability", cancelled, cancelled_caps},
        {"nothing at all", EntrySource{}, TerminalCaps{}},
    };
    for (const Case& c : cases) {
        // An entry with no capabilities is still an entry: the last case must give a value with
        // nothing set, not an empty optional.
        const std::optional<TerminalCaps> caps = capabilities_from_entry(compiled_entry(c.source));
        ASSERT_TRUE(caps.has_value()) << c.name;
        EXPECT_EQ(*caps, c.expected) << c.name;
    }
}

TEST(TerminfoEntry, BrokenEntriesAreNoEntries) {
    const std::string good = compiled_entry(xterm_like());
    std::string wrong_magic = good;
    wrong_magic[0] = 'x';
    std::string negative_count = good;
    // Bytes 8 and 9 hold the count of strings, low byte first, so 0xFF in the high byte makes the
    // signed 16-bit number negative.
    negative_count[9] = '\xff';
    std::string offset_outside = good;
    // The string table's size says less than the offsets point into.
    offset_outside[10] = '\1';
    // With the low byte 1 and the high byte 0, the size reads as 1 + 0 * 256 = 1.
    offset_outside[11] = '\0';
    // The header is six 16-bit numbers, 12 bytes, so 11 bytes cut it short; dropping the last byte
    // leaves the header promising more than there is.
    for (const std::string& bytes :
         {std::string(), good.substr(0, 11), good.substr(0, good.size() - 1), wrong_magic,
          negative_count}) {
        EXPECT_FALSE(capabilities_from_entry(bytes).has_value()) << bytes.size();
    }
    // Strings that point past a table said to be one byte long are absent, not read.
    const std::optional<TerminalCaps> caps = capabilities_from_entry(offset_outside);
    ASSERT_TRUE(caps.has_value());
    // Back-colour erase is a boolean, stored outside the string table, so it survives when the
    // strings are lost.
    TerminalCaps flag_only;
    flag_only.back_colour_erase = true;
    EXPECT_EQ(*caps, flag_only);
}

// The positions in the tables are the compiler's: the system's own entry must say what
// infocmp says of xterm.
TEST(TerminfoEntry, TheSystemsXtermEntry) {
    for (const char* path : {"/lib/terminfo/x/xterm", "/usr/share/terminfo/x/xterm"}) {
        if (!std::filesystem::exists(path)) continue;
        // Only the terminal's name is set, so the entry has to come from the system directories.
        TerminalEnvironment env;
        env.term = "xterm";
        EXPECT_EQ(terminal_capabilities(env), all_capabilities());
        return;
    }
    GTEST_SKIP() << "no xterm entry installed";
}

struct TerminfoSearch : ::testing::Test {
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qolt-terminfo-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

TEST_F(TerminfoSearch, TheFirstDirectoryWithTheEntryDecides) {
    EntrySource repeat_only;
    repeat_only.strings = {{121, "%p1%c\x1b[%p2%{1}%-%db"}};
    EntrySource index_only;
    index_only.strings = {{130, "\x1bM"}};
    TerminalCaps repeat_caps;
    repeat_caps.repeat = true;
    repeat_caps.repeat_beyond_ascii = true;
    TerminalCaps index_caps;
    index_caps.reverse_index = true;

    // qolt-a exists twice with different capabilities, so the result tells which directory was
    // used.
    write_entry(root / "terminfo", "qolt-a", compiled_entry(repeat_only));
    write_entry(root / "home/.terminfo", "qolt-a", compiled_entry(index_only));
    write_entry(root / "home/.terminfo", "qolt-b", compiled_entry(index_only));
    write_entry(root / "dirs1", "qolt-c", compiled_entry(repeat_only));
    // Some systems file entries under the first letter's code in hexadecimal.
    std::filesystem::create_directories(root / "dirs2/71");
    {
        // The name starts with q, which is 0x71 in ASCII, hence the directory 71.
        const std::string bytes = compiled_entry(index_only);
        std::FILE* f = std::fopen((root / "dirs2/71/qolt-d").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    TerminalEnvironment env;
    env.terminfo = (root / "terminfo").string();
    env.home = (root / "home").string();
    // The empty element between the two colons stands for the system directories at that place in
    // the order.
    env.terminfo_dirs = (root / "dirs1").string() + "::" + (root / "dirs2").string();
    struct Case {
        const char* term;
        TerminalCaps expected;
    };
    // The last name, followed as a path from the terminfo directory, could lead back to the real
    // qolt-a entry; it must find nothing.
    for (const Case& c :
         {Case{"qolt-a", repeat_caps}, Case{"qolt-b", index_caps}, Case{"qolt-c", repeat_caps},
          Case{"qolt-d", index_caps}, Case{"qolt-none", TerminalCaps{}}, Case{"", TerminalCaps{}},
          Case{"../terminfo/q/qolt-a", TerminalCaps{}}}) {
        env.term = c.term;
        EXPECT_EQ(terminal_capabilities(env), c.expected) << c.term;
    }

    const std::vector<std::string> dirs = terminfo_directories(env);
    // The system directories come twice, once for the empty element and once as the closing
    // fallback; duplicates are kept.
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
    // The same bytes go under three names, so differing results can only come from the name and
    // the environment.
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
    // The tmux capabilities need a screen or tmux name, in_tmux set and in_screen clear. With both
    // flags set, or with vt220 inside tmux, the entry stands as written.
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
