// The Windows console: its input and screen buffer taken once and given back on
// every way out, and the screen model shown in its character cells.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"

namespace qolt {

class WindowsConsoleBackend : public Backend {
public:
    // The console this process is attached to, or null with `error` set when there
    // is none. One backend at a time.
    static std::unique_ptr<WindowsConsoleBackend> open(std::string& error);
    ~WindowsConsoleBackend() override;
    WindowsConsoleBackend(const WindowsConsoleBackend&) = delete;
    WindowsConsoleBackend& operator=(const WindowsConsoleBackend&) = delete;

    void present(const Screen& screen) override;
    void read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) override;
    Millis now() override;
    std::int32_t seconds_since_midnight() override;
    // The system's double-click time.
    Millis double_click_time() const override;
    // How the run ended from outside the game's flow, once it has.
    std::optional<Ending> ended() const;

private:
    struct Session;
    explicit WindowsConsoleBackend(std::unique_ptr<Session> session);
    std::unique_ptr<Session> session_;
};

// What Windows calls, on a thread of its own, for Ctrl+C, Ctrl+Break, a closed window,
// a logoff or a shutdown.
int __stdcall console_event_handler(unsigned long event);

// After Ending::INTERRUPTED (Ctrl+Break, a closed window, a logoff or a shutdown):
// ends the process as Windows ends an interrupted one.
[[noreturn]] void end_interrupted();

}  // namespace qolt
