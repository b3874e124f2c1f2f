/*
 * Builds compiled entries from editable descriptions and checks what the parser makes of them.
 * Most cases start from xterm_like(), change a few table positions and expect all_capabilities()
 * with the matching flags cleared, so a flag that moves without cause fails too. The later tests
 * take colours with attributes, mouse reports and damaged bytes in turn. The numeric keys are
 * positions in the terminfo tables, the same ones the parser names as constants.
 */
#include "ansi/terminfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testing/terminfo_entry.h"

namespace qolt {
namespace {

using testing::compiled_entry;
using testing::EntrySource;
using testing::xterm_like;

// Compares whole TerminalCaps values, so a case checks both the flags it changes and those it
// should leave alone.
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
    // Three capabilities go but four flags are cleared below, because the one repeat string at 121
    // decides both repeat flags.
    EntrySource screen_like = xterm_like();
    screen_like.booleans.erase(28);
    screen_like.strings.erase(37);
    screen_like.strings.erase(121);
    // Starts from an empty source instead of xterm_like(), so the three padded strings are the
    // sole reason for the three flags expected. The last has a '/' inside its padding, which has
    // to be skipped along with the digits.
    EntrySource padded;
    padded.strings = {{6, "\x1b[K$<3>"}, {7, "\x1b[J$<50>"}, {130, "\x1bM$<5/>"}};
    // Sequences with a similar effect that differ from what the encoder writes, so they must not
    // count.
    EntrySource other_forms = xterm_like();
    other_forms.strings[8] = "\x1b[%i%p1%d`";  // HPA, not CHA
    other_forms.strings[130] = "\x1b[T";
    // The count goes out without the subtraction of one: for 5 it sends "\x1b[5b" where the
    // accepted form sends "\x1b[4b".
    other_forms.strings[121] = "%p1%c\x1b[%p2%db";
    // The string is taken out of the ordinary ones first, so that position 37 is described once,
    // as cancelled.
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
    // An empty source still has its colours; with its values cleared the number is absent, reads
    // as -1, and no_colour is the one flag set.
    EntrySource nothing;
    nothing.values.clear();
    TerminalCaps nothing_caps;
    nothing_caps.no_colour = true;

    const std::vector<Case> cases{
        {"legacy format", xterm_like(), all_capabilities()},
        {"32-bit numbers", extended, all_capabilities()},
        {"names of odd length", odd_names, all_capabilities()},
        {"no back-colour erase, erase characters or repeat", screen_like, screen_caps},
        {"padding ignored", padded, padded_caps},
        {"other forms of the same ideas", other_forms, other_caps},
        {"a cancelled capability", cancelled, cancelled_caps},
        {"nothing but colours", EntrySource{}, TerminalCaps{}},
        {"nothing at all", nothing, nothing_caps},
    };
    for (const Case& c : cases) {
        const std::optional<TerminalCaps> caps = capabilities_from_entry(compiled_entry(c.source));
        // Stops the test when there is no value, because the next line dereferences it.
        ASSERT_TRUE(caps.has_value()) << c.name;
        EXPECT_EQ(*caps, c.expected) << c.name;
    }
}

// Fewer than 8 colours is none to the game; the attributes count in the form the encoder
// writes them, padding aside.
TEST(TerminfoEntry, ColoursAndTheAttributesThatStandInForThem) {
    struct Case {
        const char* name;
        int colours;  // -1: absent
        std::map<std::size_t, std::string> attributes;
        bool no_colour;
        bool reverse_video;
        bool blink;
        bool bold;
    };
    // The padding follows the sequences, so these count just as the bare ones do.
    const std::map<std::size_t, std::string> vt100{
        {26, "\x1b[5m$<2>"}, {27, "\x1b[1m$<2>"}, {34, "\x1b[7m$<2>"}};
    // The limit is met from both sides: 8 colours count and 2 do not. The last case writes blink
    // with a leading zero and reverse behind a reset, neither of which matches the encoder's own
    // bytes.
    const std::vector<Case> cases{
        {"256 colours", 256, vt100, false, true, true, true},
        {"8 colours", 8, vt100, false, true, true, true},
        {"vt100: no colours", -1, vt100, true, true, true, true},
        {"xterm-mono: reverse and bold",
         -1,
         {{27, "\x1b[1m"}, {34, "\x1b[7m"}},
         true,
         true,
         false,
         true},
        {"2 colours", 2, {{34, "\x1b[7m"}}, true, true, false, false},
        {"other forms", -1, {{26, "\x1b[05m"}, {34, "\x1b[0;7m"}}, true, false, false, false},
    };
    // Both number widths are tried because the parser reads them by separate paths, and an absent
    // count has to come out as no colour on each.
    for (const bool extended : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (extended ? ", 32-bit numbers" : ""));
            EntrySource source = xterm_like();
            source.extended_numbers = extended;
            // The colours and the three attributes of xterm_like() are removed first; otherwise a
            // case that leaves one out would still find it.
            source.values.erase(13);
            if (c.colours >= 0) source.values[13] = c.colours;
            for (const std::size_t at : {26U, 27U, 34U}) source.strings.erase(at);
            for (const auto& [at, text] : c.attributes) source.strings[at] = text;
            const std::optional<TerminalCaps> caps =
                capabilities_from_entry(compiled_entry(source));
            ASSERT_TRUE(caps.has_value());
            EXPECT_EQ(caps->no_colour, c.no_colour);
            EXPECT_EQ(caps->reverse_video, c.reverse_video);
            EXPECT_EQ(caps->blink, c.blink);
            EXPECT_EQ(caps->bold, c.bold);
        }
    }
}

TEST(TerminfoEntry, MouseReportingWhereTheEntryHasAMouseKey) {
    struct Case {
        const char* name;
        std::map<std::size_t, std::string> strings;
        std::map<std::size_t, int> cancelled;
        bool mouse;
    };
    // Positions 354 and 356 are the neighbours of the mouse key, so a table index off by one would
    // show up as a mouse here.
    const std::vector<Case> cases{
        {"SGR reports, as xterm's entry says", {{355, "\x1b[<"}}, {}, true},
        {"the older reports, as st's and the Linux console's say", {{355, "\x1b[M"}}, {}, true},
        {"no mouse key", {{354, "\x1b[<"}, {356, "\x1b[<"}}, {}, false},
        {"a cancelled mouse key", {}, {{355, 1}}, false},
    };
    for (const Case& c : cases) {
        EntrySource source = xterm_like();
        source.strings.insert(c.strings.begin(), c.strings.end());
        source.cancelled_strings = c.cancelled;
        const std::optional<TerminalCaps> caps = capabilities_from_entry(compiled_entry(source));
        ASSERT_TRUE(caps.has_value()) << c.name;
        EXPECT_EQ(caps->mouse_reports, c.mouse) << c.name;
        // With the mouse flag put back to false the rest has to equal all_capabilities(), which
        // shows that the mouse key affects no other flag.
        TerminalCaps others = *caps;
        others.mouse_reports = false;
        EXPECT_EQ(others, all_capabilities()) << c.name;
    }
}

// Damage to the header or a missing end makes the whole entry unusable, while string offsets that
// lead nowhere cost just those strings.
TEST(TerminfoEntry, BrokenEntriesAreNoEntries) {
    const std::string good = compiled_entry(xterm_like());
    std::string wrong_magic = good;
    wrong_magic[0] = 'x';
    std::string negative_count = good;
    // Byte 9 is the high byte of the string count; FF there makes the count negative.
    negative_count[9] = '\xff';
    std::string offset_outside = good;
    // The string table's size says less than the offsets point into.
    offset_outside[10] = '\1';
    offset_outside[11] = '\0';
    // The first cut leaves 11 bytes, one short of the header; the second takes the last byte of
    // the string table, so the sizes in the header no longer fit.
    for (const std::string& bytes :
         {std::string(), good.substr(0, 11), good.substr(0, good.size() - 1), wrong_magic,
          negative_count}) {
        EXPECT_FALSE(capabilities_from_entry(bytes).has_value()) << bytes.size();
    }
    // Strings that point past a table said to be one byte long are absent, not read.
    const std::optional<TerminalCaps> caps = capabilities_from_entry(offset_outside);
    ASSERT_TRUE(caps.has_value());
    // Booleans and numbers lie before the strings and are intact: back-colour erase stays set and
    // the colour count still keeps no_colour false.
    TerminalCaps flag_only;
    flag_only.back_colour_erase = true;
    EXPECT_EQ(*caps, flag_only);
}

}  // namespace
}  // namespace qolt
