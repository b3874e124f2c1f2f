/*
 * Decodes a compiled terminfo entry from its raw bytes and turns it into flags for the encoder.
 * tables_of checks the header and works out where the tables lie; the lookups of Tables rely on
 * that check, testing an index against its table's count but not the byte positions again.
 * capabilities_from_entry compares stored strings with the exact sequences the encoder sends, so a
 * capability in another spelling counts as missing. Nothing is copied: the tables and the strings
 * they return are views into the caller's bytes, which have to outlive them.
 */
#include "ansi/terminfo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qolt {
namespace {

// The magic number tells how wide the entry's numbers are: two bytes for the first, four for the
// second. Both are octal; 0432 is stored as the bytes 1A 01.
constexpr int LEGACY_MAGIC = 0432;
constexpr int EXTENDED_NUMBER_MAGIC = 01036;
// Positions in the entry's tables, fixed by the terminfo format.
constexpr std::size_t BACK_COLOR_ERASE = 28;
constexpr std::size_t CLR_EOL = 6;
constexpr std::size_t CLR_EOS = 7;
constexpr std::size_t COLUMN_ADDRESS = 8;
constexpr std::size_t CURSOR_ADDRESS = 10;
constexpr std::size_t ERASE_CHARS = 37;
constexpr std::size_t ENTER_BLINK_MODE = 26;
constexpr std::size_t ENTER_BOLD_MODE = 27;
constexpr std::size_t ENTER_REVERSE_MODE = 34;
constexpr std::size_t MAX_COLORS = 13;  // in the table of numbers
// Fewer colours than the eight of ANSI's SGR 30-37 is no colour at all to the game.
constexpr int LEAST_COLOURS = 8;
constexpr std::size_t KEY_MOUSE = 355;
constexpr std::size_t REPEAT_CHAR = 121;
constexpr std::size_t ROW_ADDRESS = 127;
constexpr std::size_t SCROLL_REVERSE = 130;

// Two bytes, the low one first, as a signed 16-bit number: FF FF is 65535, less 65536 gives -1.
// The caller has to know that at + 1 lies inside `bytes`.
int read_short(std::string_view bytes, std::size_t at) {
    const auto low = static_cast<unsigned char>(bytes[at]);
    const auto high = static_cast<unsigned char>(bytes[at + 1]);
    const int value = low | (high << 8U);
    return value >= 0x8000 ? value - 0x10000 : value;
}

// The entry's boolean and string tables, found through its header.
struct Tables {
    std::string_view compiled;
    std::size_t bool_at = 0;
    std::size_t booleans = 0;
    std::size_t numbers_at = 0;
    std::size_t numbers = 0;
    std::size_t number_size = 2;
    std::size_t offsets_at = 0;
    std::size_t strings = 0;
    std::size_t table_at = 0;
    std::size_t table_size = 0;

    // Exactly 1 counts as set, so a cancelled flag, stored as another value, reads as false, like
    // an index past the end.
    bool flag(std::size_t index) const {
        return index < booleans && compiled[bool_at + index] == 1;
    }

    // The number, or -1 when absent or cancelled.
    int number(std::size_t index) const {
        if (index >= numbers) return -1;
        const std::size_t at = numbers_at + index * number_size;
        // A cancelled number is stored as -2; the maximum folds it into the -1 of an absent one.
        if (number_size == 2) return std::max(read_short(compiled, at), -1);
        const auto byte = [&](std::size_t i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(compiled[at + i]));
        };
        const std::uint32_t value = byte(0) | (byte(1) << 8U) | (byte(2) << 16U) | (byte(3) << 24U);
        // The top bit marks a negative value, absent or cancelled. The rest is capped at 32767,
        // the most the two-byte format holds: 16777216 colours come back as 32767.
        return value >= 0x80000000U ? -1 : static_cast<int>(std::min<std::uint32_t>(value, 0x7FFF));
    }

    // The string as stored, or nothing when absent, cancelled or malformed.
    std::optional<std::string_view> stored(std::size_t index) const {
        if (index >= strings) return std::nullopt;
        const int offset = read_short(compiled, offsets_at + index * 2U);
        // An absent string has the offset -1 and a cancelled one -2; an offset past the table is
        // refused the same way.
        if (offset < 0 || static_cast<std::size_t>(offset) >= table_size) return std::nullopt;
        // The search for the NUL is confined to the string table: a string that does not end there
        // is refused instead of running on into the bytes behind it.
        const std::string_view table = compiled.substr(table_at, table_size);
        const std::size_t end = table.find('\0', static_cast<std::size_t>(offset));
        if (end == std::string_view::npos) return std::nullopt;
        return table.substr(static_cast<std::size_t>(offset),
                            end - static_cast<std::size_t>(offset));
    }

    bool has(std::size_t index) const {
        const std::optional<std::string_view> text = stored(index);
        return text && !text->empty();
    }

    // Whether the string is `wanted`, its padding ($<...>), which no emulator needs, aside.
    [[gnu::noinline]] bool is(std::size_t index, std::string_view wanted) const {
        const std::optional<std::string_view> text = stored(index);
        if (!text) return false;
        std::size_t matched = 0;
        for (std::size_t i = 0; i < text->size(); ++i) {
            // For "\x1b[K$<3>" three characters match, then i jumps to the '>' and the loop's own
            // step passes it. A "$<" that is not closed is compared like ordinary text.
            if ((*text)[i] == '$' && i + 1 < text->size() && (*text)[i + 1] == '<') {
                const std::size_t end = text->find('>', i);
                if (end != std::string_view::npos) {
                    i = end;
                    continue;
                }
            }
            // The length is tested first, so that text longer than `wanted` fails here instead of
            // indexing past its end.
            if (matched == wanted.size() || (*text)[i] != wanted[matched]) return false;
            ++matched;
        }
        return matched == wanted.size();
    }
};

std::optional<Tables> tables_of(std::string_view compiled) {
    constexpr std::size_t HEADER = 12;
    if (compiled.size() < HEADER) return std::nullopt;
    const int magic = read_short(compiled, 0);
    if (magic != LEGACY_MAGIC && magic != EXTENDED_NUMBER_MAGIC) return std::nullopt;
    const int names = read_short(compiled, 2);
    const int booleans = read_short(compiled, 4);
    const int numbers = read_short(compiled, 6);
    const int strings = read_short(compiled, 8);
    const int table_size = read_short(compiled, 10);
    // Signs are checked before the casts below, which would turn a negative count into a huge
    // size.
    if (names < 0 || booleans < 0 || numbers < 0 || strings < 0 || table_size < 0)
        return std::nullopt;

    const auto sizes = [](int n) { return static_cast<std::size_t>(n); };
    Tables tables;
    tables.compiled = compiled;
    std::size_t at = HEADER + sizes(names);
    tables.bool_at = at;
    tables.booleans = sizes(booleans);
    at += sizes(booleans);
    // With 3 bytes of names and 2 booleans the position is 12 + 3 + 2 = 17, and one pad byte makes
    // it 18.
    at += at % 2;  // numbers start on an even byte
    tables.numbers_at = at;
    tables.numbers = sizes(numbers);
    tables.number_size = magic == LEGACY_MAGIC ? 2U : 4U;
    at += sizes(numbers) * tables.number_size;
    tables.offsets_at = at;
    tables.strings = sizes(strings);
    at += sizes(strings) * 2U;
    tables.table_at = at;
    tables.table_size = sizes(table_size);
    at += sizes(table_size);
    // The lookups index without checks of their own because of this one: the last table ends
    // inside the bytes, so those before it do too. Bytes left over are accepted, since ncurses
    // puts its extended capabilities there.
    if (at > compiled.size()) return std::nullopt;
    return tables;
}

}  // namespace

std::optional<TerminalCaps> capabilities_from_entry(std::string_view compiled) {
    const std::optional<Tables> found = tables_of(compiled);
    if (!found) return std::nullopt;
    const Tables& t = *found;

    TerminalCaps caps;
    caps.back_colour_erase = t.flag(BACK_COLOR_ERASE);
    caps.erase_line = t.is(CLR_EOL, "\x1b[K");
    caps.erase_display = t.is(CLR_EOS, "\x1b[J");
    caps.erase_chars = t.is(ERASE_CHARS, "\x1b[%p1%dX");
    caps.column_absolute = t.is(COLUMN_ADDRESS, "\x1b[%i%p1%dG");
    caps.row_absolute = t.is(ROW_ADDRESS, "\x1b[%i%p1%dd");
    caps.reverse_index = t.is(SCROLL_REVERSE, "\x1bM");
    // The character is printed once and then repeated one time fewer than the count: five copies
    // are the character and "\x1b[4b".
    caps.repeat = t.is(REPEAT_CHAR, "%p1%c\x1b[%p2%{1}%-%db");
    caps.repeat_beyond_ascii = caps.repeat;
    // Whatever form the entry gives its reports in: the game asks for SGR's and reads both.
    caps.mouse_reports = t.has(KEY_MOUSE);
    // An entry without the number gives -1, which is below 8 and so means no colour as well.
    caps.no_colour = t.number(MAX_COLORS) < LEAST_COLOURS;
    caps.reverse_video = t.is(ENTER_REVERSE_MODE, "\x1b[7m");
    caps.blink = t.is(ENTER_BLINK_MODE, "\x1b[5m");
    caps.bold = t.is(ENTER_BOLD_MODE, "\x1b[1m");
    return caps;
}

// Nothing when the bytes are no entry, false when they are one without a cursor address string.
// The form of that string is not compared, unlike those above.
std::optional<bool> entry_places_cursor(std::string_view compiled) {
    const std::optional<Tables> found = tables_of(compiled);
    if (!found) return std::nullopt;
    return found->has(CURSOR_ADDRESS);
}

}  // namespace qolt
