#include "ansi/terminfo.h"

#include <cstddef>
#include <string>

namespace qolt {
namespace {

constexpr int kLegacyMagic = 0432;
constexpr int kExtendedNumberMagic = 01036;
// Positions in the entry's tables, fixed by the terminfo format.
constexpr std::size_t kBackColorErase = 28;
constexpr std::size_t kClrEol = 6;
constexpr std::size_t kClrEos = 7;
constexpr std::size_t kColumnAddress = 8;
constexpr std::size_t kEraseChars = 37;
constexpr std::size_t kKeyMouse = 355;
constexpr std::size_t kRepeatChar = 121;
constexpr std::size_t kRowAddress = 127;
constexpr std::size_t kScrollReverse = 130;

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
                i = end;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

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
    at += at % 2;  // numbers start on an even byte
    at += sizes(numbers) * (magic == kLegacyMagic ? 2U : 4U);
    const std::size_t offsets_at = at;
    at += sizes(strings) * 2U;
    const std::size_t table_at = at;
    at += sizes(table_size);
    if (at > compiled.size()) return std::nullopt;

    const auto flag = [&](std::size_t index) {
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
    caps.erase_line = text(kClrEol) == "\x1b[K";
    caps.erase_display = text(kClrEos) == "\x1b[J";
    caps.erase_chars = text(kEraseChars) == "\x1b[%p1%dX";
    caps.column_absolute = text(kColumnAddress) == "\x1b[%i%p1%dG";
    caps.row_absolute = text(kRowAddress) == "\x1b[%i%p1%dd";
    caps.reverse_index = text(kScrollReverse) == "\x1bM";
    caps.repeat = text(kRepeatChar) == "%p1%c\x1b[%p2%{1}%-%db";
    caps.repeat_beyond_ascii = caps.repeat;
    // Whatever form the entry gives its reports in: the game asks for SGR's and reads both.
    caps.mouse_reports = !text(kKeyMouse).empty();
    return caps;
}

}  // namespace qolt
