// Screen model to terminal bytes: remembers what the terminal shows and
// writes only what differs, in the fewest bytes the terminal's repertoire allows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ansi/capabilities.h"
#include "ansi/encoder_setup.h"
#include "ansi/motion.h"
#include "ansi/run_search.h"
#include "ansi/sequences.h"
#include "text/screen.h"

namespace qolt {

class ScreenEncoder {
public:
    using Pen = qolt::Pen;
    using State = TerminalState;

    explicit ScreenEncoder(bool utf8 = true, const TerminalCaps& caps = {}) {
        setup_.utf8 = utf8;
        set_capabilities(caps);
    }

    // Without UTF-8 the terminal gets ASCII only: a blinking 219 as a reverse-video blank, other
    // characters beyond ASCII as '?'.
    void set_utf8(bool utf8);
    // Any change forgets what the terminal shows.
    void set_capabilities(const TerminalCaps& caps);
    const TerminalCaps& capabilities() const { return setup_.caps; }
    // `rows_shown`: the model's first rows that the terminal has (the rows below are never
    // written);
    // on a terminal wider than the area, writing column 80 leaves the cursor on column 81.
    // Erasing to the end of a row or of the screen is used only where it stays inside the
    // area. Any change forgets what the terminal shows.
    void set_geometry(int rows_shown, bool wider_than_area, bool taller_than_area = false);
    int rows_shown() const { return setup_.rows_shown; }

    // Appends to `out` the bytes that bring the terminal from what it shows to `model`.
    void encode(const Screen& model, std::string& out);
    // Forgets the cells, colours, cursor position and cursor visibility, so that the
    // next encode repaints the whole area.
    void invalidate();
    // Appends the bytes that erase the whole terminal and put the cursor home, and
    // remembers what that leaves (blank in black where the terminal erases in the
    // colours in effect, otherwise unknown colours).
    void clear(std::string& out);

    // Where the terminal stands after the last encode, for measurements beside it.
    const State& state() const { return state_; }

private:
    // The rows whose cells differ from what the terminal shows, as plain memory: rows that
    // differ only in how a blank's foreground is kept still count.
    RowMask rows_changed(const Screen& model) const;

    EncoderSetup setup_;
    // What the terminal shows: the cells of the last screen encoded, as the model had them.
    Screen shown_;
    bool cells_known_ = false;
    // For each row of what the terminal shows, fewer bytes than its glyphs need.
    std::array<std::uint16_t, Screen::ROWS> row_least_{};
    // Every cell known to show as this blank, as after a clear.
    std::optional<Cell> shown_blank_;
    State state_;
    enum class Visibility { UNKNOWN, HIDDEN, VISIBLE } visibility_ = Visibility::UNKNOWN;
    // Kept from one frame to the next for their buffers.
    RunPlan plan_;
    RunPlan erased_;
};

}  // namespace qolt
