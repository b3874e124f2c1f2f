/* The floor the game is measured against: a program that does only what the game must on
 * its terminal and nothing else. It puts the terminal in raw mode, writes a first screen in
 * one write, then waits for keys and answers each with one write of the bytes given for it;
 * any other key gets no answer. It ends when the terminal goes.
 *
 *     qolt_floor_game FIRST_SCREEN [KEY ANSWER]...
 *
 * The bytes come in the arguments, so that nothing is read before the first screen: each KEY
 * is one byte, each ANSWER the bytes to write for it (the pty harness passes what the game
 * itself wrote for the same key).
 */
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) return 2;
    struct termios raw;
    if (tcgetattr(STDIN_FILENO, &raw) == 0) {
        raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO | ISIG | IEXTEN);
        raw.c_iflag &= ~(tcflag_t)(ICRNL | IXON);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    const size_t first = strlen(argv[1]);
    if (first > 0 && write(STDOUT_FILENO, argv[1], first) < 0) return 1;
    for (;;) {
        char key = 0;
        if (read(STDIN_FILENO, &key, 1) != 1) return 0;
        for (int i = 2; i + 1 < argc; i += 2) {
            if (argv[i][0] != key) continue;
            const size_t size = strlen(argv[i + 1]);
            if (write(STDOUT_FILENO, argv[i + 1], size) < 0) return 1;
            break;
        }
    }
}
