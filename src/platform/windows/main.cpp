// qolt for the Windows console.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/windows/windows_console.h"
#include "ui/arguments.h"
#include "ui/run_once.h"

int main(int argc, char** argv) {
    // Answered before the console is taken, so that they print as any console program's do.
    const qolt::Arguments arguments =
        qolt::read_arguments(argc, argv, QOLT_VERSION, "README.md, beside qolt.exe");
    if (!arguments.play) {
        std::fputs(arguments.out.c_str(), stdout);
        std::fputs(arguments.err.c_str(), stderr);
        return arguments.status;
    }
    std::string error;
    std::unique_ptr<qolt::WindowsConsoleBackend> console_backend =
        qolt::WindowsConsoleBackend::open(error);
    if (!console_backend) {
        std::fprintf(stderr, "qolt: %s\n", error.c_str());
        return 1;
    }
    const qolt::Ending ending = qolt::run_once(*console_backend);
    console_backend.reset();  // the console as it was found, before anything else
    if (ending == qolt::Ending::INTERRUPTED) qolt::end_interrupted();
    // Every ending of the game itself is an orderly one.
    return 0;
}
