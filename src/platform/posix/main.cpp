// qolt: a mine-field game for the text terminal.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/posix/posix_terminal.h"
#include "ui/arguments.h"
#include "ui/run_once.h"

int main(int argc, char** argv) {
    const qolt::Arguments arguments = qolt::read_arguments(argc, argv, QOLT_VERSION, "man 6 qolt");
    if (!arguments.play) {
        std::fputs(arguments.out.c_str(), stdout);
        std::fputs(arguments.err.c_str(), stderr);
        return arguments.status;
    }
    std::string error;
    std::unique_ptr<qolt::TerminalBackend> terminal = qolt::TerminalBackend::open(error);
    if (!terminal) {
        std::fputs(("qolt: " + error + "\n").c_str(), stderr);
        return 1;
    }
    const qolt::Ending ending = qolt::run_once(*terminal);
    const int signal = ending == qolt::Ending::INTERRUPTED ? terminal->ending_signal() : 0;
    terminal.reset();  // the terminal as it was found, before anything else
    if (signal != 0) qolt::die_of_signal(signal);
    // Every ending of the game itself is an orderly one.
    return 0;
}
