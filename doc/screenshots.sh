#!/usr/bin/env bash
# Plays the real game in tmux and keeps the title and a board in play as SVG pictures.
# Usage: doc/screenshots.sh BUILD_DIR   (writes doc/title.svg and doc/board.svg)
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$(dirname "$0")"
sock="qolt-shots-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -f title.txt board.txt' EXIT
# A fixed time of day gives the same mines each time the pictures are made.
tmux -L "$sock" -f /dev/null new -d -s shot -x 80 -y 25 \
  "FAKETIME_DONT_FAKE_MONOTONIC=1 faketime '2026-12-22 12:00:00' $build/qolt"
sleep 3
tmux -L "$sock" capture-pane -e -p -t shot > title.txt
sleep 1.5
tmux -L "$sock" send-keys -t shot 2
sleep 0.3
tmux -L "$sock" send-keys -t shot s s s d Space a Enter d d d d d d d d d d d d Space w w w w Enter d
sleep 0.5
tmux -L "$sock" capture-pane -e -p -t shot > board.txt
./capture_to_svg.py title.txt title.svg
./capture_to_svg.py board.txt board.svg
