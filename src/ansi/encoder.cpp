#include "ansi/encoder.h"

#include <cassert>
#include <cstring>

#include "ansi/erase_plan.h"
#include "ansi/glyphs.h"

namespace qolt {

void ScreenEncoder::set_utf8(bool utf8) {
    // The same value again returns early, since invalidate would cost a full repaint.
    if (utf8 == setup_.utf8) return;
    setup_.utf8 = utf8;
    invalidate();
}

void ScreenEncoder::set_capabilities(const TerminalCaps& caps) {
    TerminalCaps taken = caps;
    // Without colours nothing is erased in one: a blank is written as one, in no attribute.
    if (taken.no_colour) taken.back_colour_erase = false;
    if (taken == setup_.caps) return;
    setup_.caps = taken;
    invalidate();
}

void ScreenEncoder::set_geometry(int rows_shown, bool wider_than_area, bool taller_than_area) {
    assert(rows_shown >= 1 && rows_shown <= Screen::ROWS);
    if (rows_shown == setup_.rows_shown && wider_than_area == setup_.wider_than_area &&
        taller_than_area == setup_.taller_than_area)
        return;
    setup_.rows_shown = rows_shown;
    setup_.wider_than_area = wider_than_area;
    setup_.taller_than_area = taller_than_area;
    invalidate();
}

void ScreenEncoder::invalidate() {
    cells_known_ = false;
    shown_blank_.reset();
    state_ = State{};
    visibility_ = Visibility::UNKNOWN;
}

void ScreenEncoder::clear(std::string& out) {
    invalidate();
    const GlyphRules glyphs{setup_.utf8, setup_.caps};
    const Motion motion{setup_, glyphs};
    if (ErasePlanner{setup_, glyphs, motion}.clear(state_, out)) {
        const Cell blank{' ', 7, 0, false};
        for (int row = 1; row <= Screen::ROWS; ++row)
            for (int col = 1; col <= Screen::COLS; ++col) shown_.cell(row, col) = blank;
        cells_known_ = true;
        shown_blank_ = blank;
        // A blank row needs no glyph at all.
        row_least_.fill(0);
    }
}

RowMask ScreenEncoder::rows_changed(const Screen& model) const {
    if (!cells_known_) return ALL_ROWS;
    RowMask rows = 0;
    for (int row = 1; row <= setup_.rows_shown; ++row)
        if (std::memcmp(model.row_cells(row).data(), shown_.row_cells(row).data(),
                        sizeof(Cell) * Screen::COLS) != 0)
            rows |= row_bit(row);
    return rows;
}

void ScreenEncoder::encode(const Screen& model, std::string& out) {
    const bool want_visible = model.cursor_visible();
    // Hidden first, so that the cursor does not flicker over the cells being written.
    if (!want_visible && visibility_ != Visibility::HIDDEN) {
        out += HIDE_CURSOR;
        visibility_ = Visibility::HIDDEN;
    }

    const GlyphRules glyphs{setup_.utf8, setup_.caps};
    const Motion motion{setup_, glyphs};
    const ErasePlanner erase{setup_, glyphs, motion};
    const RunSearch search{setup_, glyphs, motion, erase};

    const RowMask rows = rows_changed(model);
    RunPlan& plan = plan_;
    plan.prefix.clear();
    plan.runs.clear();
    plan.start = state_;
    const int changed =
        search.find_runs(model, cells_known_ ? &shown_ : nullptr, nullptr, rows, plan.runs);
    search.plan_order(plan, model);
    // What every glyph of the screen needs, once it is all erased: a quick test of whether
    // erasing all first can be worth a search.
    std::size_t least_glyphs = ERASE_DISPLAY.size();
    for (int row = 1; row <= setup_.rows_shown; ++row) {
        auto& least = row_least_[static_cast<std::size_t>(row - 1)];
        if ((rows & row_bit(row)) != 0)
            least = static_cast<std::uint16_t>(
                search.least_cells_bytes(model, row, 1, Screen::COLS, false));
        least_glyphs += least;
    }
    bool erased_all = false;
    if (erase.may_erase_all(changed) && least_glyphs < plan.bytes.size()) {
        // Everything erased in one background, then the rest written.
        RunPlan& erased = erased_;
        erased.prefix.clear();
        erased.runs.clear();
        erased.start = state_;
        const Cell blank = erase.erase_all(model, erased.start, erased.prefix);
        // Over a screen that shows this blank everywhere already, in the state the erase
        // leaves, the search would find the very same writes after it: the first frame
        // after a clear is not searched twice.
        if (!(erased.start == state_ && shown_blank_ && glyphs.looks_same(*shown_blank_, blank))) {
            search.find_runs(model, nullptr, &blank, ALL_ROWS, erased.runs);
            // Not searched when it cannot come out shorter, as after a small change.
            if (search.least_bytes(erased, model) < plan.bytes.size()) {
                search.plan_order(erased, model);
                erased_all = erased.bytes.size() < plan.bytes.size();
            }
        }
    }
    const RunPlan& chosen = erased_all ? erased_ : plan;
    out += chosen.bytes;
    state_ = chosen.end;

    for (int row = 1; row <= setup_.rows_shown; ++row)
        if ((rows & row_bit(row)) != 0)
            std::memcpy(&shown_.cell(row, 1), model.row_cells(row).data(),
                        sizeof(Cell) * Screen::COLS);
    if (changed > 0) shown_blank_.reset();
    cells_known_ = true;
    if (want_visible && visibility_ != Visibility::VISIBLE) {
        out += SHOW_CURSOR;
        visibility_ = Visibility::VISIBLE;
    }
}

}  // namespace qolt
