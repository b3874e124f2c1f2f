// qolt for the Windows console.
#include <cstdio>
#include <memory>
#include <string>

#include "console/console.h"
#include "platform/windows/windows_console.h"
#include "ui/game.h"

int main() {
    std::string error;
    std::unique_ptr<qolt::WindowsConsoleBackend> console_backend =
        qolt::WindowsConsoleBackend::open(error);
    if (!console_backend) {
        std::fprintf(stderr, "qolt: %s\n", error.c_str());
        return 1;
    }
    qolt::ProgramExit exit;
    try {
        qolt::Console console(*console_backend);
        qolt::Game game(console);
        game.run_game();
    } catch (const qolt::ProgramExit& end) {
        exit = end;
    }
    console_backend.reset();  // the console as it was found, before anything else
    if (exit.signal != 0) qolt::end_interrupted();
    return exit.status;
}
