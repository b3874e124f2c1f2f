"""The game in a second real emulator, tmux, started from a shell there; and in GNU
screen inside it, as sudo or ssh leave it, with STY gone."""
import os
import shlex
import shutil
import signal
import subprocess
import time
import unittest
import uuid

from e2e.harness import qolt_binary

TMUX = shutil.which("tmux") or "/usr/bin/tmux"
SCREEN = shutil.which("screen")
PROMPT = "e2e$ "


class TmuxTest(unittest.TestCase):
    def setUp(self):
        # A private server per test, so that runs side by side never meet.
        self.socket = f"qolt-e2e-{os.getpid()}-{uuid.uuid4().hex[:8]}"
        shell = f"env -u ENV PS1={shlex.quote(PROMPT)} LANG=C.UTF-8 TZ=UTC sh"
        self.tmux("new-session", "-d", "-s", "e2e", "-x", "80", "-y", "25", shell)
        server = self.tmux("display-message", "-p", "#{pid} #{socket_path}").strip()
        pid, socket_path = server.split(" ", 1)
        self.addCleanup(self.end_server, int(pid), socket_path)
        self.wait_for(lambda rows: rows[0].startswith(PROMPT.strip()), "the shell prompt")

    def end_server(self, pid, socket_path):
        self.tmux("kill-server", check=False)
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        # tmux leaves its socket file behind.
        if os.path.exists(socket_path):
            os.remove(socket_path)

    def tmux(self, *args, check=True):
        result = subprocess.run([TMUX, "-L", self.socket, "-f", "/dev/null", *args],
                                capture_output=True, text=True, timeout=10, check=check)
        return result.stdout

    def capture(self, escapes=False):
        args = ["capture-pane", "-p", "-t", "e2e"] + (["-e"] if escapes else [])
        return self.tmux(*args).split("\n")

    def wait_for(self, predicate, what, escapes=False, timeout=5.0):
        deadline = time.monotonic() + timeout
        while True:
            rows = self.capture(escapes)
            rows += [""] * (25 - len(rows))
            if predicate(rows):
                return rows
            if time.monotonic() > deadline:
                self.fail(f"timed out waiting for {what}; pane:\n" + "\n".join(rows))
            time.sleep(0.02)

    def test_title_board_and_escape_back_to_the_shell(self):
        self.tmux("send-keys", "-t", "e2e", "-l", f"{shlex.quote(qolt_binary())}; echo exit=$?")
        self.tmux("send-keys", "-t", "e2e", "Enter")
        title = self.wait_for(lambda rows: rows[22].startswith("   MV42 "), "the title")
        self.assertEqual(title[0].strip() + title[1].strip() + title[21].strip(), "")
        self.assertTrue(all("###" in title[row] for row in range(2, 21)))
        # The second showing blinks in red: SGR 5 and 31 before the art.
        self.wait_for(lambda rows: "\x1b[5m\x1b[31m###" in rows[2], "the blinking title",
                      escapes=True)
        self.tmux("send-keys", "-t", "e2e", "1")
        board = self.wait_for(lambda rows: all(rows[y] == "     " + "#" * 10
                                               for y in range(10)), "the 10 x 10 board")
        self.assertEqual("".join(board[10:]).strip(), "")
        coloured = self.capture(escapes=True)
        self.assertIn("\x1b[31m#", coloured[0], "no red cursor on the first row")
        self.assertNotIn("\x1b[31m", "".join(coloured[1:]), "red below the first row")
        self.tmux("send-keys", "-t", "e2e", "Escape")
        rows = self.wait_for(lambda rows: rows[11].startswith(PROMPT.strip()),
                             "the prompt below the board")
        self.assertEqual(rows[:10], board[:10])
        self.assertEqual(rows[10], "exit=0")

    def test_gnu_screen_without_sty_leaves_at_one_escape(self):
        if SCREEN is None:
            self.skipTest("GNU screen is not installed")
        name = f"{self.socket}-screen"
        screendir = os.path.join("/tmp", name)
        os.mkdir(screendir, 0o700)

        def end_screen():
            subprocess.run([SCREEN, "-S", name, "-X", "quit"], env=dict(os.environ, SCREENDIR=screendir),
                           capture_output=True, timeout=10, check=False)
            shutil.rmtree(screendir, ignore_errors=True)
        self.addCleanup(end_screen)
        # What sudo, su -, env -i and ssh keep of screen: TERM=screen, and no STY.
        game = f"env -u STY -u TMUX {shlex.quote(qolt_binary())}; echo exit=$?"
        command = (f"env -u TMUX SCREENDIR={shlex.quote(screendir)} {SCREEN} -q -c /dev/null "
                   f"-S {name} sh -c {shlex.quote(game + '; sleep 30')}")
        self.tmux("send-keys", "-t", "e2e", "-l", command)
        self.tmux("send-keys", "-t", "e2e", "Enter")
        self.wait_for(lambda rows: rows[0].strip() == "Select your difficulty level", "the menu",
                      timeout=10)
        self.tmux("send-keys", "-t", "e2e", "1")
        self.wait_for(lambda rows: all(rows[y] == "     " + "#" * 10 for y in range(10)),
                      "the 10 x 10 board")
        sent = time.monotonic()
        self.tmux("send-keys", "-t", "e2e", "Escape")
        self.wait_for(lambda rows: any(row.startswith("exit=0") for row in rows), "the game's end")
        self.assertLess(time.monotonic() - sent, 1.5, "one Escape took this long to end the game")


if __name__ == "__main__":
    unittest.main()
