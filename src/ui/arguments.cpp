/*
 * Turns the command line into an Arguments value without printing or exiting itself: the caller
 * gets the text for each stream, the exit status and whether to play. A lone --help or --version
 * is answered; anything else after the program name becomes an error.
 */
#include "ui/arguments.h"

#include <cstddef>
#include <span>

namespace qolt {

namespace {

const char* const USAGE =
    "Usage: qolt [--help | --version]\n"
    "A mine-field game for an 80 x 25 colour text screen, played with the keyboard.\n"
    "\n"
    "Menu:  1, 2, 3 a fixed board; 4 a custom one (height, width, mines); Escape leaves.\n"
    "Play:  w a s d move the cursor; Enter flags or unflags; Space opens the row and\n"
    "       the column of the cursor; Escape leaves. After a win or a loss any key ends.\n"
    "\n";

}  // namespace

Arguments read_arguments(int argc, const char* const* argv, const std::string& version,
                         const std::string& manual) {
    Arguments result;
    if (argc <= 1) return result;
    const std::span<const char* const> args(argv, static_cast<std::size_t>(argc));
    result.play = false;
    const std::string first = args[1];
    if (argc == 2 && first == "--help") {
        result.out = std::string(USAGE) + "The manual: " + manual + "\n";
    } else if (argc == 2 && first == "--version") {
        result.out = "qolt " + version + "\n";
    } else {
        // With --help or --version first, argc is at least 3 here, since 2 was answered above, so
        // args[2] exists: `--version --help` names '--help'.
        const std::string unknown = first == "--help" || first == "--version" ? args[2] : first;
        result.err = "qolt: unknown argument '" + unknown + "' (try qolt --help)\n";
        result.status = 2;
    }
    return result;
}

}  // namespace qolt
