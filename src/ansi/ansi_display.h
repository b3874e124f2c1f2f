// The bytes that show the screen model on an ANSI terminal of any size: taking
// the terminal, each change, a whole repaint, and giving it back. Pure: the POSIX
// backend writes what this returns.
#pragma once

#include <optional>
#include <string>

#include "ansi/encoder.h"
#include "text/screen.h"
#include "text/viewport.h"

namespace qolt {

class AnsiDisplay {
public:
    explicit AnsiDisplay(bool utf8 = true) : encoder_(utf8) {}

    void set_utf8(bool utf8) { encoder_.set_utf8(utf8); }
    void set_capabilities(const TerminalCaps& caps) {
        encoder_.set_capabilities(caps);
        mouse_ = caps.mouse_reports;
    }
    // Whether the terminal reports mouse buttons while the game holds it.
    bool mouse() const { return mouse_; }
    // The size the terminal reports; the caller repaints.
    void resize(int rows, int cols);
    const Viewport& view() const { return view_; }

    // Modes set, the terminal cleared, and the last screen (or the notice) shown.
    std::string repaint();
    // The same with `screen` as the last one, kept for repaints.
    std::string repaint(const Screen& screen) {
        last_ = screen;
        return repaint();
    }
    // What brings the terminal from what it shows to `screen`, which is kept for repaints.
    std::string show(const Screen& screen);
    // The last screen stays, the cursor goes below it and the modes are as found.
    std::string give_back() const;
    // The same for a crash, which cannot look at the screen: the cursor below the area.
    std::string crash_bytes() const;

private:
    // Encodes the model's rows that the view shows, on the device's first rows.
    void encode(const Screen& screen, std::string& out);
    // The same when the view does not start at the first row. Out of line, so that its copy
    // of the screen is on the stack only while a view that starts lower is encoded.
    [[gnu::noinline]] void encode_moved(const Screen& screen, std::string& out);
    // The model's rows that the view shows, moved to the device's first rows.
    Screen device_screen(const Screen& screen) const;
    // The cursor to column 1 of `row`, scrolling once when that row does not exist.
    std::string cursor_below(int row) const;

    ScreenEncoder encoder_;
    Viewport view_;
    std::optional<Screen> last_;
    bool mouse_ = false;
};

}  // namespace qolt
