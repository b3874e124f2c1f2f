/*
 * Turns a Screen into the bytes that update what the terminal already shows, and records the
 * result for the next call. encode plans the changed runs against shown_, weighs that against
 * erasing everything first where this may pay, appends the shorter plan, then stores its end state
 * and the new cells. shown_ counts only while cells_known_ is set, and a change of setup clears
 * that flag. The caller must send the appended bytes in order, or the record no longer matches the
 * terminal.
 */
#include "ansi/encoder.h"

#include <cassert>

#include "ansi/erase_plan.h"
#include "ansi/glyphs.h"
#include "ansi/run_search.h"

namespace qolt {

void ScreenEncoder::set_utf8(bool utf8) {
    // The same value again returns early, since invalidate would cost a full repaint.
    if (utf8 == setup_.utf8) return;
    setup_.utf8 = utf8;
    invalidate();
}

void ScreenEncoder::set_capabilities(const TerminalCaps& caps) {
    if (caps == setup_.caps) return;
    setup_.caps = caps;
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
    state_ = State{};
    visibility_ = Visibility::UNKNOWN;
}

void ScreenEncoder::clear(std::string& out) {
    invalidate();
    const GlyphRules glyphs{setup_.utf8};
    const Motion motion{setup_, glyphs};
    // Only when the planner reports success are the cells recorded as blanks, 7 on 0; otherwise
    // they stay unknown and the next encode writes them all.
    if (ErasePlanner{setup_, glyphs, motion}.clear(state_, out)) {
        shown_.fill(Cell{' ', 7, 0, false});
        cells_known_ = true;
    }
}

void ScreenEncoder::encode(const Screen& model, std::string& out) {
    if (has_solid_blocks(model)) {
        encode_with_solid_blocks(model, out);
    } else {
        encode_target(model, out);
    }
}

void ScreenEncoder::encode_with_solid_blocks(const Screen& model, std::string& out) {
    encode_target(with_solid_blocks(model), out);
}

bool ScreenEncoder::shows_only(const Cell& blank, const GlyphRules& glyphs) const {
    if (!cells_known_) return false;
    // Rows below rows_shown are left out: with 24 rows, 24 * 80 = 1920 cells are compared.
    const auto cells = static_cast<std::size_t>(setup_.rows_shown * Screen::COLS);
    for (std::size_t i = 0; i < cells; ++i)
        if (!glyphs.looks_same(blank, shown_[i])) return false;
    return true;
}

void ScreenEncoder::encode_target(const Screen& target, std::string& out) {
    const bool want_visible = target.cursor_visible();
    // Hidden first, so that the cursor does not flicker over the cells being written.
    if (!want_visible && visibility_ != Visibility::HIDDEN) {
        out += HIDE_CURSOR;
        visibility_ = Visibility::HIDDEN;
    }

    const GlyphRules glyphs{setup_.utf8};
    const Motion motion{setup_, glyphs};
    const ErasePlanner erase{setup_, glyphs, motion};
    const RunSearch search{setup_, glyphs, motion, erase};

    RunPlan plan;
    plan.start = state_;
    const int changed = search.find_runs(
        target, cells_known_ ? std::span<const Cell>(shown_) : std::span<const Cell>{}, nullptr,
        plan.runs);
    search.plan_order(plan, target);
    if (erase.may_erase_all(changed)) {
        // Everything erased in one background, then the rest written.
        RunPlan erased;
        erased.start = state_;
        const Cell blank = erase.erase_all(target, erased.start, erased.prefix);
        // Over a screen that shows this blank everywhere already, in the state the erase
        // leaves, the search would find the very same writes after it: the first frame
        // after a clear is not searched twice.
        if (!(erased.start == state_ && shows_only(blank, glyphs))) {
            // No shown cells are passed: after the erase each cell counts as `blank`, so only
            // those that look different are written.
            search.find_runs(target, {}, &blank, erased.runs);
            search.plan_order(erased, target);
            // The length decides; on a tie the plan without the erase stays.
            if (erased.bytes.size() < plan.bytes.size()) plan = std::move(erased);
        }
    }

    out += plan.bytes;
    state_ = plan.end;
    for (int row = 1; row <= setup_.rows_shown; ++row)
        for (int col = 1; col <= Screen::COLS; ++col)
            shown_[static_cast<std::size_t>((row - 1) * Screen::COLS + (col - 1))] =
                target.cell(row, col);
    cells_known_ = true;
    // Shown last, once the bytes above have brought the cursor to its place.
    if (want_visible && visibility_ != Visibility::VISIBLE) {
        out += SHOW_CURSOR;
        visibility_ = Visibility::VISIBLE;
    }
}

}  // namespace qolt
