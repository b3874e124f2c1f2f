// For tests: compiled terminfo entries built from a few capabilities, in the legacy
// format or the one with 32-bit numbers, as the terminfo compiler lays them out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace qolt::testing {

struct EntrySource {
    std::string names = "test|a terminal for tests";
    std::map<std::size_t, bool> booleans;          // by position in the boolean table
    std::map<std::size_t, std::string> strings;    // by position in the string table
    std::map<std::size_t, int> cancelled_strings;  // positions marked cancelled (-2)
    bool extended_numbers = false;
    int numbers = 15;  // how many numbers, -1 but where `values` says
    // Numbers by position, within `numbers`: 8 colours (max_colors), unless a test says.
    std::map<std::size_t, int> values{{13, 8}};
};

inline std::string compiled_entry(const EntrySource& source) {
    auto put16 = [](std::string& out, int value) {
        const auto v = static_cast<std::uint16_t>(value);
        out.push_back(static_cast<char>(v & 0xFFU));
        out.push_back(static_cast<char>(v >> 8U));
    };
    std::size_t bool_count = 0;
    for (const auto& [index, on] : source.booleans) bool_count = std::max(bool_count, index + 1);
    std::size_t string_count = 0;
    for (const auto& [index, text] : source.strings)
        string_count = std::max(string_count, index + 1);
    for (const auto& [index, unused] : source.cancelled_strings)
        string_count = std::max(string_count, index + 1);

    std::string table;
    std::string offsets;
    for (std::size_t i = 0; i < string_count; ++i) {
        if (const auto it = source.strings.find(i); it != source.strings.end()) {
            put16(offsets, static_cast<int>(table.size()));
            table += it->second;
            table.push_back('\0');
        } else {
            put16(offsets, source.cancelled_strings.count(i) != 0 ? -2 : -1);
        }
    }

    std::string out;
    put16(out, source.extended_numbers ? 01036 : 0432);
    put16(out, static_cast<int>(source.names.size() + 1));
    put16(out, static_cast<int>(bool_count));
    put16(out, source.numbers);
    put16(out, static_cast<int>(string_count));
    put16(out, static_cast<int>(table.size()));
    out += source.names;
    out.push_back('\0');
    for (std::size_t i = 0; i < bool_count; ++i) {
        const auto it = source.booleans.find(i);
        out.push_back(it != source.booleans.end() && it->second ? '\1' : '\0');
    }
    if (out.size() % 2 != 0) out.push_back('\0');
    for (int i = 0; i < source.numbers; ++i) {
        const auto it = source.values.find(static_cast<std::size_t>(i));
        const int value = it != source.values.end() ? it->second : -1;
        put16(out, source.extended_numbers ? value & 0xFFFF : value);
        if (source.extended_numbers) put16(out, value < 0 ? -1 : value >> 16);
    }
    out += offsets;
    out += table;
    return out;
}

// An entry with the whole repertoire, written as xterm's entry has it: 8 colours, and
// blink, bold and reverse video.
inline EntrySource xterm_like() {
    EntrySource source;
    source.booleans = {{1, true}, {28, true}};
    source.values = {{0, 80}, {2, 24}, {13, 8}};
    source.strings = {{5, "\x1b[H\x1b[2J"},
                      {6, "\x1b[K"},
                      {7, "\x1b[J"},
                      {8, "\x1b[%i%p1%dG"},
                      {10, "\x1b[%i%p1%d;%p2%dH"},
                      {26, "\x1b[5m"},
                      {27, "\x1b[1m"},
                      {34, "\x1b[7m"},
                      {37, "\x1b[%p1%dX"},
                      {121, "%p1%c\x1b[%p2%{1}%-%db"},
                      {127, "\x1b[%i%p1%dd"},
                      {130, "\x1bM"}};
    return source;
}

inline void write_entry(const std::filesystem::path& dir, const std::string& name,
                        const std::string& bytes) {
    // Entries are filed under the first character of their name, so `name` must not be empty.
    const std::filesystem::path sub = dir / std::string(1, name[0]);
    std::filesystem::create_directories(sub);
    std::ofstream(sub / name, std::ios::binary) << bytes;
}

}  // namespace qolt::testing
