// The command line of the terminal edition: the game takes no options but --help and
// --version, as every program in /usr/games answers them.
#pragma once

#include <string>

namespace qolt {

struct Arguments {
    bool play = true;  // false: the program ends at once with `status`
    int status = 0;
    std::string out;  // for standard output
    std::string err;  // for standard error
};

// `argv` as main receives it; `version` is the release's number.
Arguments read_arguments(int argc, const char* const* argv, const std::string& version);

}  // namespace qolt
