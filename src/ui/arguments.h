// The command line of the terminal and Windows editions: the game takes no options but
// --help and --version, as every program in /usr/games answers them.
#pragma once

#include <string>

namespace qolt {

struct Arguments {
    bool play = true;  // false: the program ends at once with `status`
    int status = 0;
    std::string out;  // for standard output
    std::string err;  // for standard error
};

// `argv` as main receives it; `version` is the release's number; `manual` says where the
// edition's manual is, for the last line of the usage.
Arguments read_arguments(int argc, const char* const* argv, const std::string& version,
                         const std::string& manual);

}  // namespace qolt
