// The browser page: the screen model's cells handed to the page as they are, what the
// game shows told to it, and the page's key events read as key texts. Waits suspend the
// program until input or the deadline, with no timer while no deadline is due.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "console/console.h"

namespace qolt {

class WebBackend : public Backend {
public:
    // One backend per run: the page hands its key events to the one that is open.
    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    void present(const Screen& screen) override;
    void read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) override;
    Millis now() override;
    std::int32_t seconds_since_midnight() override;
    void show_status(const GameStatus& status) override;

    // A keydown from the page; whether the page should stop the browser's own action.
    bool key_down(const struct BrowserKey& event);
    // A button or a finger on a screen cell, handed to the game with the keys.
    void click(const Click& at);

    // What the page reads at each present: for every cell its character as a
    // UTF-16 unit and its colours (foreground, background << 4, blink << 7),
    // then the cursor's row, column and whether it shows.
    static constexpr std::size_t CELLS = 25 * 80;
    using Frame = std::array<std::uint16_t, 2 * CELLS + 3>;

private:
    std::deque<Input> arrived_;
    Frame frame_{};
};

}  // namespace qolt
