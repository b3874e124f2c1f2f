// qolt: a mine-field game for the text terminal.
#include <cstdio>
#include <memory>
#include <string>

#include "console/console.h"
#include "platform/posix/arguments.h"
#include "platform/posix/posix_terminal.h"
#include "ui/game.h"

int main(int argc, char** argv) {
    const qolt::Arguments arguments = qolt::read_arguments(argc, argv, QOLT_VERSION);
    if (!arguments.play) {
        std::fputs(arguments.out.c_str(), stdout);
        std::fputs(arguments.err.c_str(), stderr);
        return arguments.status;
    }
    std::string error;
    std::unique_ptr<qolt::TerminalBackend> terminal = qolt::TerminalBackend::open(error);
    if (!terminal) {
        std::fprintf(stderr, "qolt: %s\n", error.c_str());
        return 1;
    }
    qolt::ProgramExit exit;
    try {
        qolt::Console console(*terminal);
        qolt::Game game(console);
        game.run_game();
    } catch (const qolt::ProgramExit& end) {
        exit = end;
    }
    terminal.reset();  // the terminal as it was found, before anything else
    if (exit.signal != 0) qolt::die_of_signal(exit.signal);
    return exit.status;
}
