// The POSIX terminal: raw mode on the controlling terminal, taken once and
// given back on every way out, and the screen model shown on it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/posix/signals.h"

namespace qolt {

struct TerminalCaps;

class TerminalBackend : public Backend {
public:
    // The bytes that show the screen the game will present first, on a terminal of these
    // capabilities and this size, where they are known before the game draws it; empty when
    // they are not.
    using FirstScreen = std::string_view (*)(const TerminalCaps& caps, bool utf8, int rows,
                                             int cols);

    // The terminal in raw mode, or null with `error` set when there is none. The game's first
    // screen goes out at once where the build made it for the terminal.
    static std::unique_ptr<TerminalBackend> open(std::string& error);
    // The same on descriptors of one's own choosing (a pseudo-terminal in tests); they stay
    // open when the backend ends. One backend at a time. Bytes that `first_screen` gives go
    // out at once; the first present sends nothing more when they show its screen, and the
    // whole of it when they do not.
    static std::unique_ptr<TerminalBackend> open_on(int in_fd, int out_fd, std::string& error,
                                                    FirstScreen first_screen = nullptr);
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    // Ends the run (INTERRUPTED) when an exit signal comes while the terminal takes no
    // output.
    void present(const Screen& screen) override;
    void read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) override;
    Millis now() override;
    std::int32_t seconds_since_midnight() override;
    // How the run ended from outside the game's flow, once it has.
    std::optional<Ending> ended() const;

    // The signal that ended the run (an exit signal, or SIGHUP when the terminal
    // went away), once the run has ended INTERRUPTED; 0 before.
    int ending_signal() const;

private:
    struct Session;
    // open_on with the capabilities already read.
    static std::unique_ptr<TerminalBackend> open_with(int in_fd, int out_fd,
                                                      const TerminalCaps& caps,
                                                      FirstScreen first_screen, std::string& error);
    explicit TerminalBackend(std::unique_ptr<Session> session);
    std::unique_ptr<Session> session_;
};

// Whether the locale that LC_ALL, LC_CTYPE or LANG names (the first one set)
// uses UTF-8; null or empty values are not set.
bool locale_names_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace qolt
