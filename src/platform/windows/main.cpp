// qolt for the Windows console.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/windows/windows_console.h"
#include "ui/run_once.h"

int main() {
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
