#!/usr/bin/env python3
"""Writes the seed inputs of fuzz/corpus/<target>/, in the input format that the
head of each fuzz_<target>.cpp describes. Run it again after changing a format."""

import pathlib
import shutil

ESC = b"\x1b"
CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(bytes(data))


# --- fuzz_key_decoder: chunks of (delay, length, bytes) ---------------------


def chunks(*pieces):
    """Each piece is (milliseconds since the last one, bytes)."""
    out = bytearray()
    for ms, data in pieces:
        assert len(data) < 64
        out.append(ms if ms < 128 else 128 + ms // 20)
        out.append(len(data))
        out += data
    return out


def key_decoder():
    t = "key_decoder"
    write(t, "xterm_cursor_keys", chunks((0, ESC + b"[A" + ESC + b"[B" + ESC + b"[C" + ESC + b"[D"),
                                         (5, ESC + b"OH" + ESC + b"OF" + ESC + b"OP" + ESC + b"OS")))
    write(t, "xterm_modified_keys", chunks((0, ESC + b"[1;5A" + ESC + b"[1;2D" + ESC + b"[3~"),
                                           (20, ESC + b"[15~" + ESC + b"[24;2~" + ESC + b"[1;3P")))
    write(t, "rxvt_keys", chunks((0, ESC + b"[7~" + ESC + b"[8~" + ESC + b"[2$" + ESC + b"[a"),
                                 (10, ESC + b"Oa" + ESC + b"[11~" + ESC + b"[3^" + ESC + b"[5@")))
    write(t, "linux_console_keys", chunks((0, ESC + b"[[A" + ESC + b"[[B" + ESC + b"[[E"),
                                          (10, ESC + b"[1~" + ESC + b"[4~" + ESC + b"[6~")))
    write(t, "keypad_application_mode", chunks((0, ESC + b"OM" + ESC + b"Op" + ESC + b"Oy"),
                                               (0, ESC + b"Ok" + ESC + b"Om")))
    write(t, "lone_escape_then_key", chunks((0, ESC), (60, b"w"), (10, ESC), (30, b"a")))
    write(t, "sequence_split_across_reads", chunks((0, ESC + b"["), (10, b"A"), (0, ESC),
                                                   (30, b"[1;5"), (15, b"C")))
    write(t, "stalled_sequence", chunks((0, ESC + b"[1;"), (1200, b"5A"), (0, b"s")))
    write(t, "mouse_reports", chunks((0, ESC + b"[M !!" + ESC + b"[<0;10;5M" + ESC + b"[<0;10;5m"),
                                     (3, ESC + b"[M" + ESC + b"[A")))
    write(t, "bracketed_paste", chunks((0, ESC + b"[200~hello " + ESC + b"[A" + ESC + b"[201~"),
                                       (0, b"d")))
    write(t, "terminal_replies", chunks((0, ESC + b"]11;rgb:0000/0000/0000\x07"),
                                        (2, ESC + b"P1$r0m" + ESC + b"\\"),
                                        (2, ESC + b"[?1;2c" + ESC + b"[24;80R")))
    write(t, "utf8_and_alt", chunks((0, "é€█←".encode()), (100, ESC + b"a"), (100, ESC + b"1"),
                                    (100, ESC + "é".encode()), (0, b"\xc3(\xed\xa0\x80\xff")))
    write(t, "escape_twice_and_controls", chunks((0, ESC + ESC), (100, b"\r \x7f\x08\x03\x00")))


# --- fuzz_number: a choice byte, then a line or a start and keys ------------

LEFT, RIGHT, HOME, END, INSERT, DELETE = 0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA


def number():
    t = "number"
    lines = {
        "integer": b"12",
        "signed_exponent": b"-3.5e2",
        "d_exponent": b"1D-3",
        "blanks_inside": b" 4 0 0 0 0",
        "largest_float": b"3.4028235E38",
        "past_the_largest_float": b"1e39",
        "half_past_the_largest_integer": b"32767.5",
        "smallest_subnormal": b"1.4e-45",
        "not_a_number": b"abc",
        "fraction_only": b".5",
        "half": b"2.5",
        "hexadecimal": b"0x10",
    }
    for name, line in lines.items():
        # Blanks every 1, 2, ... 8 characters: bits 1-3 of the choice.
        write(t, "line_" + name, bytes([(len(name) % 8) << 1]) + line)
    write(t, "edit_short_line", bytes([1, 5, 10]) + b"123" + bytes([LEFT, LEFT]) + b"9\r")
    write(t, "edit_home_insert_delete",
          bytes([1, 10, 30]) + b"hello" + bytes([HOME, INSERT]) + b"J" +
          bytes([END, LEFT, DELETE, INSERT]) + b"\x08\x08!\r")
    write(t, "edit_long_line_scrolls", bytes([1, 23, 40]) + b"7" * 150 + bytes([HOME]) + b"x" * 30 +
          b"\x1b" + b"5\r")
    write(t, "edit_past_the_longest_line", bytes([1, 0, 0]) + b"9" * 260 + bytes([HOME]) + b"1" +
          bytes([INSERT]) + b"2\r")
    write(t, "edit_row_25_past_column_80", bytes([1, 24, 80]) + b"a" * 90 + b"\x03")
    write(t, "edit_column_80_then_erase", bytes([1, 3, 79]) + b"ab" + b"\x08\x08" + bytes([RIGHT]) +
          b"\r\r")


# --- fuzz_screen: operations ------------------------------------------------


def screen():
    t = "screen"
    def clear(): return bytes([0x00])
    def colour(fg, bg=16): return bytes([0x01, fg, bg])
    def move(row, col): return bytes([0x04, row - 1, col - 1])
    def text(data, op=0x08): return bytes([op, len(data)]) + data
    def past_end(row): return bytes([0x07, row - 1])
    def line_end(): return bytes([0x0C])
    def print_line(data): return text(data, 0x0F)
    title = clear() + b"".join(print_line(b"#" * n) for n in (78, 79, 80, 77, 0, 61))
    write(t, "title_like_lines", title + colour(20, 0) + b"".join(print_line(b"@" * 80) for _ in range(3)))
    write(t, "row_25_wraps", move(25, 75) + colour(4) + text(b"hello world") + line_end() + text(b"x"))
    write(t, "column_80_then_line_end", move(10, 80) + text(b"!") + line_end() + move(24, 80) +
          text(b"?") + line_end() + line_end())
    write(t, "colours_and_blink", colour(31, 15) + text(b"a") + colour(7) + text(b"b") + clear() +
          colour(2, 9) + print_line(b"menu"))
    write(t, "past_the_end_then_write", past_end(12) + text(b"x") + past_end(25) + text(b"yz") +
          past_end(24) + line_end())
    write(t, "long_write_scrolls", move(20, 1) + text(bytes(range(32, 32 + 190))))


# --- fuzz_game: a clock, then script steps ----------------------------------

ENTER, SPACE, ESCAPE_KEY = 0x40, 0x60, 0xFF
W, A, S, D = 0x00, 0x01, 0x02, 0x03


def digit(n): return bytes([0x80 + n])
def table(index): return bytes([0x90, 0x80 + index])
def whole(n): return bytes([0x90, n + 8])
def wait(quarters): return bytes([0xB0 + quarters])
def keys(*steps): return bytes(steps)


def game():
    t = "game"
    clock = bytes([0x00, 0x30, 0x39])  # 12345 s after midnight
    write(t, "newbie_board_played", clock + digit(1) + keys(D, D, ENTER, S, SPACE, S, S, SPACE, A,
                                                           ENTER, ENTER, D, D, D, SPACE, ESCAPE_KEY))
    write(t, "custom_board_typed_in", clock + wait(15) + wait(15) + digit(4) + whole(5) + whole(6) +
          whole(3) + keys(D, SPACE, S, ENTER, S, SPACE, D, D, SPACE, ENTER, SPACE))
    write(t, "largest_custom_board", bytes([1, 2, 3]) + digit(4) + table(1) + table(3) + table(9) +
          keys(S, S, D, D, SPACE, ENTER, ENTER))
    write(t, "fractional_sizes", bytes([0, 0, 7]) + digit(4) + table(21) + table(21) + whole(1) +
          keys(D, S, D, S, SPACE, ENTER))
    write(t, "refused_lines_then_fallback", clock + digit(4) + table(36) + table(15) + table(2) +
          table(4) + table(19) + whole(10) + keys(SPACE, ENTER))
    write(t, "no_mines_wins_at_once", clock + digit(4) + whole(3) + whole(3) + whole(0) +
          keys(D, ENTER, D))
    write(t, "negative_mines_never_end", clock + digit(4) + whole(4) + whole(4) + whole(-1) +
          keys(SPACE, D, ENTER, ENTER, SPACE, S, SPACE))
    write(t, "break_while_typing", clock + digit(4) + bytes([0xC0, 0x03, 0xC0, ord("q")]))
    write(t, "keys_during_the_title", clock + keys(0xA0, 0xA3) + digit(0) + digit(7) + digit(2) +
          keys(0xC0, ord("W"), 0x04, 0x05, 0x06, 0x07, 0xAC, 0xAD, 0xAE) + keys(ENTER) * 3)


# --- fuzz_encoder: capabilities, terminal, then operations -------------------

ALL_CAPS = 0xFF
XTERM_XFREE86 = 0xFF & ~0x10  # all but the repeat
SCREEN = 0x04 | 0x08 | 0x20 | 0x40 | 0x80  # no back-colour erase, ECH or REP


def look(fg, bg=0, blink=False):
    return fg | bg << 4 | (0x80 if blink else 0)


def cell(row, col, ch, lk):
    return bytes([0, row - 1, col - 1, ch, lk])


def run(row, col, length, ch, lk):
    return bytes([1, row - 1, col - 1, length, ch, lk])


def column(col, row, ch, lk):
    return bytes([2, col - 1, row - 1, ch, lk])


def clear(lk):
    return bytes([3, lk])


def cursor(row, col, visible=False, past_end=False):
    return bytes([5, row - 1, col - 1, (1 if visible else 0) | (2 if past_end else 0)])


SHOW = bytes([6])
SCROLL = bytes([4])


def drawn_over(ch):
    return bytes([7, ch])


def board(width, height, lk=look(15)):
    out = clear(look(15))
    for y in range(1, height + 1):
        out += run(y, 6, width - 1, ord("#"), lk)
    return out


def encoder():
    t = "encoder"
    title = clear(look(7)) + b"".join(run(r, 8, 60, ord("#"), look(7)) for r in range(3, 21))
    title += run(23, 4, 50, ord("x"), look(7)) + SHOW
    title += b"".join(run(r, 8, 60, ord("#"), look(4, 0, True)) for r in range(3, 21)) + SHOW
    menu = clear(look(15)) + run(1, 24, 27, ord("S"), look(15)) + run(2, 28, 15, ord("1"), look(2))
    menu += run(3, 27, 17, ord("2"), look(3)) + SHOW
    play = board(20, 20) + cell(1, 6, ord("#"), look(4)) + SHOW
    play += cell(1, 6, ord("#"), look(15)) + cell(1, 7, ord("#"), look(4)) + SHOW
    play += cell(1, 7, ord("#"), look(15)) + cell(2, 7, ord("#"), look(4)) + SHOW
    play += cell(2, 7, ord("#"), look(15)) + cell(1, 7, ord("#"), look(4)) + SHOW
    cross = board(69, 23) + run(12, 6, 68, 219, look(15)) + column(40, 1, 219, look(15)) + SHOW
    entry = menu + cursor(6, 40, True) + run(6, 31, 9, ord("h"), look(5)) + SHOW
    entry += SCROLL + SCROLL + cursor(24, 80, True, True) + SHOW
    for name, caps, terminal, ops in [
        ("title_and_menu_all_caps", ALL_CAPS, 0, title + menu + SHOW),
        ("title_and_menu_no_caps", 0, 0, title + menu + SHOW),
        ("cursor_moves_xfree86", XTERM_XFREE86, 0, play),
        ("cursor_moves_screen", SCREEN, 0, play),
        ("cross_ascii_24_rows", ALL_CAPS, 1 | 1 << 1, cross),
        ("cross_repeating_ascii_only", ALL_CAPS, 1 << 4, cross),
        ("cross_23_rows", ALL_CAPS, 6 << 1, cross + cursor(24, 5, True) + SHOW),
        ("cross_wider_and_taller", ALL_CAPS, 2 << 1, cross + drawn_over(ord("Z")) + SHOW),
        ("number_entry_scrolls", ALL_CAPS, 3 << 1, entry),
        ("blanks_blinking_on_colour", 0x01 | 0x02 | 0x04, 4 << 1,
         clear(look(4, 1, True)) + cell(5, 5, 0, look(4, 2, True)) + SHOW +
         run(5, 1, 79, 255, look(12, 2, True)) + SHOW),
    ]:
        write(t, name, bytes([caps, terminal]) + ops)


def main():
    if CORPUS.exists():
        shutil.rmtree(CORPUS)
    key_decoder()
    number()
    screen()
    game()
    encoder()


if __name__ == "__main__":
    main()
