/*
 * Finds out which escape sequences the terminal understands by reading its compiled terminfo entry
 * directly. The environment is captured first, then turned into an ordered list of directories,
 * and the first file there that parses decides the answer. Parsing measures all tables against the
 * file's size before looking anything up, then compares each capability with the one exact
 * sequence expected. When no entry is usable the result is a default TerminalCaps, and inside tmux
 * some answers are overridden at the end.
 */
#include "console/terminfo.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qolt {
namespace {

// The magic number tells how wide the entry's numbers are: two bytes each for the legacy form,
// four for the extended one. Every other field has the same layout in both.
constexpr int kLegacyMagic = 0432;
constexpr int kExtendedNumberMagic = 01036;
// Larger than any entry the terminfo compiler writes.
constexpr std::size_t kMaxEntrySize = 32768;

// Positions in the entry's tables, fixed by the terminfo format.
constexpr std::size_t kBackColorErase = 28;
constexpr std::size_t kClrEol = 6;
constexpr std::size_t kClrEos = 7;
constexpr std::size_t kColumnAddress = 8;
constexpr std::size_t kEraseChars = 37;
constexpr std::size_t kRepeatChar = 121;
constexpr std::size_t kRowAddress = 127;
constexpr std::size_t kScrollReverse = 130;

// Reads a signed little-endian 16-bit value, so the bytes FF FF give 65535 - 65536 = -1. There is
// no bounds check: the caller must know that at + 1 lies inside `bytes`.
int read_short(std::string_view bytes, std::size_t at) {
    const auto low = static_cast<unsigned char>(bytes[at]);
    const auto high = static_cast<unsigned char>(bytes[at + 1]);
    const int value = low | (high << 8U);
    return value >= 0x8000 ? value - 0x10000 : value;
}

// A string capability without its padding ($<...>), which no emulator needs.
std::string without_padding(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
            const std::size_t end = text.find('>', i);
            if (end != std::string_view::npos) {
                // The loop's own increment then steps past the '>', so "\x1b[K$<3>" comes out as
                // "\x1b[K". A "$<" that is never closed is kept as ordinary text.
                i = end;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::optional<std::string> read_file(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) return std::nullopt;
    // A piece at a time: an entry is a few kilobytes, and the game's memory is small.
    std::string bytes;
    std::array<char, 4096> piece{};
    // Eight full pieces reach the limit, so a longer file is cut there. The parser then rejects it
    // if its tables run past the cut.
    while (bytes.size() < kMaxEntrySize) {
        const std::size_t n = std::fread(piece.data(), 1, piece.size(), file.get());
        bytes.append(piece.data(), n);
        if (n < piece.size()) break;
    }
    return bytes;
}

// Keeps an unset variable apart from an empty one: TMUX and STY count by being set at all, and an
// empty TERMINFO_DIRS still names the system directories.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace

TerminalEnvironment environment_from_process() {
    TerminalEnvironment env;
    env.term = variable("TERM").value_or("");
    env.terminfo = variable("TERMINFO");
    env.home = variable("HOME");
    env.terminfo_dirs = variable("TERMINFO_DIRS");
    env.in_tmux = variable("TMUX").has_value();
    env.in_screen = variable("STY").has_value();
    return env;
}

// Earlier directories win, so the user's own entries come before the system's. An empty element in
// TERMINFO_DIRS stands for the system directories: ":/opt/ti" gives those, then /opt/ti, then the
// system ones again, where the repeat costs only further failed lookups.
std::vector<std::string> terminfo_directories(const TerminalEnvironment& env) {
    static constexpr std::array<const char*, 3> kSystem{"/etc/terminfo", "/lib/terminfo",
                                                        "/usr/share/terminfo"};
    std::vector<std::string> dirs;
    if (env.terminfo && !env.terminfo->empty()) dirs.push_back(*env.terminfo);
    if (env.home && !env.home->empty()) dirs.push_back(*env.home + "/.terminfo");
    if (env.terminfo_dirs) {
        std::string_view list = *env.terminfo_dirs;
        for (;;) {
            const std::size_t colon = list.find(':');
            const std::string_view dir = list.substr(0, colon);
            if (dir.empty()) {
                dirs.insert(dirs.end(), kSystem.begin(), kSystem.end());
            } else {
                dirs.emplace_back(dir);
            }
            // This must come before the removal: npos + 1 wraps to 0, so nothing would be removed
            // and the loop would never end.
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    dirs.insert(dirs.end(), kSystem.begin(), kSystem.end());
    return dirs;
}

std::optional<TerminalCaps> capabilities_from_entry(std::string_view compiled) {
    constexpr std::size_t kHeader = 12;
    if (compiled.size() < kHeader) return std::nullopt;
    const int magic = read_short(compiled, 0);
    if (magic != kLegacyMagic && magic != kExtendedNumberMagic) return std::nullopt;
    const int names = read_short(compiled, 2);
    const int booleans = read_short(compiled, 4);
    const int numbers = read_short(compiled, 6);
    const int strings = read_short(compiled, 8);
    const int table_size = read_short(compiled, 10);
    if (names < 0 || booleans < 0 || numbers < 0 || strings < 0 || table_size < 0)
        return std::nullopt;

    const auto sizes = [](int n) { return static_cast<std::size_t>(n); };
    std::size_t at = kHeader + sizes(names);
    const std::size_t bool_at = at;
    at += sizes(booleans);
    // With 20 bytes of names and 37 booleans, the position is 12 + 20 + 37 = 69, and one byte of
    // padding moves the numbers to 70.
    at += at % 2;  // numbers start on an even byte
    at += sizes(numbers) * (magic == kLegacyMagic ? 2U : 4U);
    const std::size_t offsets_at = at;
    at += sizes(strings) * 2U;
    const std::size_t table_at = at;
    at += sizes(table_size);
    // This one check covers every table, so the lookups below need only compare an index with its
    // table's count. Each count is at most 32767, so the sum cannot overflow.
    if (at > compiled.size()) return std::nullopt;

    const auto flag = [&](std::size_t index) {
        // An entry may store fewer capabilities than the format defines, so an index past the end
        // means absent. Only the value 1 means true.
        return index < sizes(booleans) && compiled[bool_at + index] == 1;
    };
    // The string, or empty when absent, cancelled or malformed.
    const auto text = [&](std::size_t index) -> std::string {
        if (index >= sizes(strings)) return {};
        const int offset = read_short(compiled, offsets_at + index * 2U);
        if (offset < 0 || offset >= table_size) return {};
        const std::string_view table = compiled.substr(table_at, sizes(table_size));
        const std::size_t end = table.find('\0', sizes(offset));
        if (end == std::string_view::npos) return {};
        return without_padding(table.substr(sizes(offset), end - sizes(offset)));
    };

    TerminalCaps caps;
    caps.back_colour_erase = flag(kBackColorErase);
    // The comparisons are exact: a terminal that does the same job with another sequence counts as
    // lacking the capability.
    caps.erase_line = text(kClrEol) == "\x1b[K";
    caps.erase_display = text(kClrEos) == "\x1b[J";
    caps.erase_chars = text(kEraseChars) == "\x1b[%p1%dX";
    caps.column_absolute = text(kColumnAddress) == "\x1b[%i%p1%dG";
    caps.row_absolute = text(kRowAddress) == "\x1b[%i%p1%dd";
    caps.reverse_index = text(kScrollReverse) == "\x1bM";
    // The character is printed once and then repeated one time less than the count, so five of "x"
    // are "x" followed by "\x1b[4b".
    caps.repeat = text(kRepeatChar) == "%p1%c\x1b[%p2%{1}%-%db";
    caps.repeat_beyond_ascii = caps.repeat;
    return caps;
}

TerminalCaps terminal_capabilities(const TerminalEnvironment& env) {
    const std::string& term = env.term;
    // A name that could climb out of the directories is no terminal's.
    if (term.empty() || term.find('/') != std::string::npos || term == "." || term == "..")
        return {};
    std::optional<TerminalCaps> caps;
    for (const std::string& dir : terminfo_directories(env)) {
        // Entries sit under their first letter, or its code in hexadecimal on some systems.
        static constexpr std::string_view kHex = "0123456789abcdef";
        // Unsigned, because a byte of 0x80 or more could otherwise be negative and index outside
        // kHex. For "xterm" the two subdirectories are "x" and "78".
        const auto first = static_cast<unsigned char>(term[0]);
        const std::string hex{kHex[first >> 4U], kHex[first & 15U]};
        for (const std::string& sub : {std::string(1, term[0]), hex}) {
            std::string path = dir;
            path.append("/").append(sub).append("/").append(term);
            if (const std::optional<std::string> bytes = read_file(path))
                caps = capabilities_from_entry(*bytes);
            // A missing or malformed file leaves `caps` empty, so the search goes on to the next
            // place instead of giving up.
            if (caps) break;
        }
        if (caps) break;
    }
    if (!caps)
        return {};  // tmux answers to the "screen" and "tmux" entries, which leave out what it does
    // beyond GNU screen: erasing in the colours in effect, erasing characters, and
    // repeating, though only a character of ASCII.
    const bool screen_entry = term.rfind("screen", 0) == 0 || term.rfind("tmux", 0) == 0;
    // With STY set as well, GNU screen may be what receives the output, so the entry's own answers
    // stand.
    if (screen_entry && env.in_tmux && !env.in_screen) {
        caps->back_colour_erase = true;
        caps->erase_chars = true;
        caps->repeat = true;
        caps->repeat_beyond_ascii = false;
    }
    return *caps;
}

}  // namespace qolt
