// Writes the source of the first screen's bytes (first_screen.h), run by the build:
//     qolt_first_screen_maker OUT.cpp
#include <cstdio>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/posix/first_screen.h"

namespace {

// Octal escapes, which never run into the character after them.
std::string literal(std::string_view bytes) {
    // Each byte becomes a backslash and exactly three digits: 27 gives \033 and 0xE2 gives \342.
    // The unsigned cast keeps bytes from 128 up positive, so the top digit stays within 0 to 3.
    std::string out = "\"";
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += '\\';
        out += static_cast<char>('0' + (u >> 6U));
        out += static_cast<char>('0' + ((u >> 3U) & 7U));
        out += static_cast<char>('0' + (u & 7U));
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<char*> args(argv, static_cast<std::size_t>(argc));
    if (args.size() != 2) {
        std::fputs("usage: qolt_first_screen_maker OUT.cpp\n", stderr);
        return 2;
    }
    using namespace qolt;
    const Screen screen = first_screen::game_first_screen();
    // Sizes that come out in the same bytes share them.
    std::map<std::string, std::string> names;
    std::string screens;
    std::string table;
    for (const TerminalCaps& caps : first_screen::repertoires()) {
        // Rows follow repertoires() and columns follow SIZES, the order in which prepared()
        // indexes the table.
        table += "    {{";
        for (const first_screen::Size size : first_screen::SIZES) {
            const std::string bytes =
                first_screen::taking_bytes(screen, caps, size.rows, size.cols);
            // The name is formed before the insertion, so the first is SCREEN_0. For bytes already
            // present emplace inserts nothing and returns the earlier entry, whose name the table
            // then repeats.
            auto [at, added] = names.emplace(bytes, "SCREEN_" + std::to_string(names.size()));
            if (added) screens += "constexpr char " + at->second + "[] = " + literal(bytes) + ";\n";
            // sizeof counts the literal's closing zero, hence the minus 1.
            table += "std::string_view(" + at->second + ", sizeof " + at->second + " - 1), ";
        }
        table += "}},\n";
    }
    const std::string source =
        "// Written by qolt_first_screen_maker when the game was built.\n"
        "#include \"platform/posix/first_screen.h\"\n\n"
        "namespace qolt::first_screen {\nnamespace {\n" +
        screens + "}  // namespace\n\nconst Table PREPARED{{\n" + table + "}};\n\n}\n";
    std::ofstream out(args[1], std::ios::binary);
    out << source;
    // Closing flushes the buffered text, so a write that fails at that point is noticed only
    // because the check comes afterwards.
    out.close();
    if (!out) {
        std::perror(args[1]);
        return 1;
    }
    return 0;
}
