#!/usr/bin/python3
"""Turns `tmux capture-pane -e -p` output into an SVG picture, colours and blink kept.

Only the SGR codes tmux writes into a capture are understood; that is all a capture holds.
Usage: capture_to_svg.py CAPTURE.txt OUT.svg
"""
import html
import re
import sys

PALETTE = {  # the PC text palette, by SGR colour index 0-7, normal and bright
    False: ["#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa"],
    True: ["#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"],
}
CELL_W, CELL_H = 9, 18
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cells_of(line):
    fg, bright, bg, blink, reverse = 7, False, 0, False, False
    out = []
    pos = 0
    for match in list(SGR.finditer(line)) + [None]:
        end = match.start() if match else len(line)
        for ch in line[pos:end]:
            f, b = (bg, fg) if reverse else (fg, bg)
            out.append((ch, PALETTE[bright and not reverse][f], PALETTE[False][b], blink))
        if not match:
            break
        pos = match.end()
        codes = [int(c) if c else 0 for c in match.group(1).split(";")]
        for code in codes:
            if code == 0:
                fg, bright, bg, blink, reverse = 7, False, 0, False, False
            elif code == 5:
                blink = True
            elif code == 25:
                blink = False
            elif code == 7:
                reverse = True
            elif code == 27:
                reverse = False
            elif 30 <= code <= 37:
                fg, bright = code - 30, False
            elif 90 <= code <= 97:
                fg, bright = code - 90, True
            elif 40 <= code <= 47:
                bg = code - 40
    return out


def main():
    rows = open(sys.argv[1], encoding="utf-8").read().split("\n")[:25]
    parts = []
    for y, line in enumerate(rows):
        for x, (ch, fg, bg, blink) in enumerate(cells_of(line)[:80]):
            px, py = x * CELL_W, y * CELL_H
            if bg != "#000000":
                parts.append(f'<rect x="{px}" y="{py}" width="{CELL_W}" height="{CELL_H}" fill="{bg}"/>')
            if ch == " ":
                continue
            if ch == "\u2588":
                shape = f'<rect x="{px}" y="{py}" width="{CELL_W}" height="{CELL_H}" fill="{fg}"'
            else:
                shape = f'<text x="{px + CELL_W / 2}" y="{py + 14}" fill="{fg}"'
            anim = ('<animate attributeName="opacity" values="1;0" dur="0.53s" calcMode="discrete"'
                    ' repeatCount="indefinite"/>') if blink else ""
            if ch == "\u2588":
                parts.append(f"{shape}>{anim}</rect>")
            else:
                parts.append(f"{shape}>{html.escape(ch)}{anim}</text>")
    width, height = 80 * CELL_W, 25 * CELL_H
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}" font-family="DejaVu Sans Mono, monospace" font-size="15" '
           f'text-anchor="middle">\n<rect width="100%" height="100%" fill="#000000"/>\n'
           + "\n".join(parts) + "\n</svg>\n")
    open(sys.argv[2], "w", encoding="utf-8").write(svg)


if __name__ == "__main__":
    main()
