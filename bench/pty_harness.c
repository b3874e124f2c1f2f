/* The terminal figures of the game beside its floor and its peer, measured by one harness in
 * C so that nothing slow stands in the timed path. Each program runs on a fresh 80 x 25
 * pseudo-terminal of its own, leading its session (the game reopens that terminal, so what it
 * writes is counted where it arrives, on the master side, and its write calls by the kernel's
 * count of them). The programs take turns, and the report gives medians and each figure's
 * ratio to the floor's.
 *
 * The floor (qolt_floor_game) does only what the game must: raw mode, the game's own first
 * screen in one write, then for each key one write of the bytes the game wrote for it. The
 * bytes are the game's, captured in this run before the timed runs.
 *
 *     qolt_pty_harness QOLT FLOOR [PEER] [--runs N] [--moves N]
 *
 * PEER is freesweep (run as `freesweep -f -h 20 -w 20`), optional.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { ROWS = 25, COLS = 80 };
static const double TIMEOUT = 10.0;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    fputs("pty harness: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    exit(1);
}

/* Bytes with their length: what a program wrote, an answer to replay. */
typedef struct {
    unsigned char* data;
    size_t size;
} Bytes;

static Bytes copy_bytes(const unsigned char* data, size_t size) {
    Bytes b = {malloc(size + 1), size};
    if (b.data == NULL) fail("out of memory");
    memcpy(b.data, data, size);
    b.data[size] = 0;
    return b;
}

/* One program on its own pty. Every byte read from the master is kept with the time its
 * chunk arrived. */
typedef struct {
    pid_t pid;
    int pidfd;
    int master;
    int slave;
    double exec_time;
    bool exited;
    double exit_time;
    unsigned char* out;
    size_t size, cap;
    size_t* chunk_end;
    double* chunk_time;
    size_t chunks, chunk_cap;
} Session;

static char* const* environment;

static Session* start(char* const argv[]) {
    Session* s = calloc(1, sizeof *s);
    if (s == NULL) fail("out of memory");
    s->master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s->master < 0 || grantpt(s->master) != 0 || unlockpt(s->master) != 0)
        fail("no pseudo-terminal: %s", strerror(errno));
    const char* name = ptsname(s->master);
    s->slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s->slave < 0) fail("cannot open %s", name);
    const struct winsize size = {ROWS, COLS, 0, 0};
    ioctl(s->master, TIOCSWINSZ, &size);
    int stamp[2];
    if (pipe2(stamp, O_CLOEXEC) != 0) fail("pipe");
    s->pid = fork();
    if (s->pid < 0) fail("fork");
    if (s->pid == 0) {
        setsid();
        ioctl(s->slave, TIOCSCTTY, 0);
        dup2(s->slave, 0);
        dup2(s->slave, 1);
        dup2(s->slave, 2);
        /* The last thing before the exec: the start of every start-up figure. */
        struct timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        if (write(stamp[1], &t, sizeof t) != (ssize_t)sizeof t) _exit(126);
        execve(argv[0], argv, environment);
        _exit(127);
    }
    close(stamp[1]);
    struct timespec t;
    if (read(stamp[0], &t, sizeof t) != (ssize_t)sizeof t) fail("%s did not start", argv[0]);
    close(stamp[0]);
    s->exec_time = (double)t.tv_sec + (double)t.tv_nsec / 1e9;
    s->pidfd = (int)syscall(SYS_pidfd_open, s->pid, 0);
    if (s->pidfd < 0) fail("pidfd_open: %s", strerror(errno));
    return s;
}

/* Reads whatever has come, waiting until `deadline` for something to happen; false when
 * nothing did. */
static bool pump(Session* s, double deadline) {
    struct pollfd fds[2] = {{s->master, POLLIN, 0}, {s->pidfd, POLLIN, 0}};
    const double left = deadline - now();
    const int ms = left <= 0 ? 0 : (int)(left * 1000) + 1;
    const int n = poll(fds, s->exited ? 1 : 2, ms);
    if (n <= 0) return false;
    const double at = now();
    if ((fds[0].revents & POLLIN) != 0) {
        unsigned char chunk[65536];
        const ssize_t got = read(s->master, chunk, sizeof chunk);
        if (got > 0) {
            if (s->size + (size_t)got > s->cap) {
                s->cap = (s->size + (size_t)got) * 2;
                s->out = realloc(s->out, s->cap);
                if (s->out == NULL) fail("out of memory");
            }
            memcpy(s->out + s->size, chunk, (size_t)got);
            s->size += (size_t)got;
            if (s->chunks == s->chunk_cap) {
                s->chunk_cap = s->chunk_cap * 2 + 64;
                s->chunk_end = realloc(s->chunk_end, s->chunk_cap * sizeof *s->chunk_end);
                s->chunk_time = realloc(s->chunk_time, s->chunk_cap * sizeof *s->chunk_time);
                if (s->chunk_end == NULL || s->chunk_time == NULL) fail("out of memory");
            }
            s->chunk_end[s->chunks] = s->size;
            s->chunk_time[s->chunks] = at;
            ++s->chunks;
        }
    }
    if (!s->exited && (fds[1].revents & POLLIN) != 0) {
        s->exited = true;
        s->exit_time = at;
    }
    return true;
}

/* When the byte at `offset` arrived. */
static double arrival(const Session* s, size_t offset) {
    for (size_t i = 0; i < s->chunks; ++i)
        if (s->chunk_end[i] > offset) return s->chunk_time[i];
    fail("no byte at %zu", offset);
    return 0;
}

static void wait_bytes(Session* s, size_t total, const char* what) {
    const double deadline = now() + TIMEOUT;
    while (s->size < total)
        if (!pump(s, deadline) && now() >= deadline)
            fail("%s: %zu of %zu bytes in %.0f s", what, s->size, total, TIMEOUT);
}

static size_t wait_for(Session* s, const char* pattern, size_t from) {
    const double deadline = now() + TIMEOUT;
    const size_t n = strlen(pattern);
    for (;;) {
        if (s->size >= from + n) {
            const unsigned char* hit = memmem(s->out + from, s->size - from, pattern, n);
            if (hit != NULL) return (size_t)(hit - s->out);
        }
        if (!pump(s, deadline) && now() >= deadline) fail("\"%s\" never came", pattern);
    }
}

static int pending(int fd) {
    int n = 0;
    ioctl(fd, FIONREAD, &n);
    return n;
}

/* Until the program has read every key and nothing has come for `quiet` seconds. */
static void settle(Session* s, double quiet) {
    const double deadline = now() + TIMEOUT;
    for (;;) {
        const double until = now() + quiet;
        bool came = false;
        while (now() < until) came = pump(s, until) || came;
        if (!came && (s->exited || pending(s->slave) == 0)) return;
        if (now() >= deadline) fail("the program never fell quiet");
    }
}

static double send(Session* s, const void* keys, size_t size) {
    const double at = now();
    if (write(s->master, keys, size) != (ssize_t)size) fail("cannot write keys");
    return at;
}

static void stop(Session* s) {
    if (!s->exited) kill(s->pid, SIGKILL);
    waitpid(s->pid, NULL, 0);
    close(s->pidfd);
    close(s->master);
    close(s->slave);
    free(s->out);
    free(s->chunk_end);
    free(s->chunk_time);
    free(s);
}

/* ---- What the kernel says of a process ---- */

static long long on_cpu_ns(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/schedstat", (int)pid);
    FILE* f = fopen(path, "r");
    long long ns = -1;
    if (f != NULL) {
        if (fscanf(f, "%lld", &ns) != 1) ns = -1;
        fclose(f);
    }
    return ns;
}

static long long write_calls(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/io", (int)pid);
    FILE* f = fopen(path, "r");
    long long n = -1;
    char line[128];
    while (f != NULL && fgets(line, sizeof line, f) != NULL)
        if (sscanf(line, "syscw: %lld", &n) == 1) break;
    if (f != NULL) fclose(f);
    return n;
}

/* Its own memory: every private dirty page, and the private clean pages of its own
 * executable (a shared library's clean pages are every program's), in kB. */
static long own_memory_kb(pid_t pid) {
    char path[64];
    char exe[4096];
    snprintf(path, sizeof path, "/proc/%d/exe", (int)pid);
    const ssize_t n = readlink(path, exe, sizeof exe - 1);
    if (n < 0) return -1;
    exe[n] = 0;
    snprintf(path, sizeof path, "/proc/%d/smaps", (int)pid);
    FILE* f = fopen(path, "r");
    if (f == NULL) return -1;
    char line[4608];
    bool own = false;
    long total = 0;
    while (fgets(line, sizeof line, f) != NULL) {
        long kb = 0;
        if (sscanf(line, "Private_Dirty: %ld kB", &kb) == 1) {
            total += kb;
        } else if (sscanf(line, "Private_Clean: %ld kB", &kb) == 1) {
            if (own) total += kb;
        } else if (strchr(line, '-') != NULL && line[0] != ' ' && strchr(line, ':') != NULL &&
                   strstr(line, " kB") == NULL) {
            /* A mapping's first line: its path is the last field. */
            line[strcspn(line, "\n")] = 0;
            const char* name = strrchr(line, ' ');
            own = name != NULL && strcmp(name + 1, exe) == 0;
        }
    }
    fclose(f);
    return total;
}

/* ---- Statistics ---- */

static int by_value(const void* a, const void* b) {
    const double x = *(const double*)a;
    const double y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(double* values, int n) {
    if (n == 0) return 0;
    qsort(values, (size_t)n, sizeof *values, by_value);
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/* ---- The programs ---- */

typedef struct {
    const char* name;
    char* argv[16];
} Program;

static const char* TITLE_END = "orlenk";
static const char* PROMPTS[3] = {"height =", "width =", "number of bombs ="};
static const char* PEER_SCREEN_END = "Percentage";

static Program floor_with(const char* floor, const Bytes* first, const char* keys,
                          const Bytes* answers) {
    Program p = {"floor", {(char*)floor, (char*)first->data}};
    int at = 2;
    for (size_t i = 0; keys[i] != 0; ++i) {
        char* key = malloc(2);
        key[0] = keys[i];
        key[1] = 0;
        p.argv[at++] = key;
        p.argv[at++] = (char*)answers[i].data;
    }
    p.argv[at] = NULL;
    return p;
}

/* The game through both titles to the menu with `second` typed during the second (a menu
 * choice, or a key the menu ignores). */
static void through_title(Session* s, const char* second) {
    const size_t first = wait_for(s, TITLE_END, 0);
    send(s, "x", 1);
    wait_for(s, TITLE_END, first + 1);
    send(s, second, strlen(second));
}

static void custom_board(Session* s, const char* height, const char* width, const char* mines) {
    const char* values[3] = {height, width, mines};
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        from = wait_for(s, PROMPTS[i], from) + 1;
        settle(s, 0.01);
        send(s, values[i], strlen(values[i]));
    }
    settle(s, 0.1);
}

/* A key and its whole answer, by what arrives once the program falls quiet. */
static Bytes answer_to(Session* s, const char* key, double quiet) {
    const size_t from = s->size;
    send(s, key, strlen(key));
    settle(s, quiet);
    return copy_bytes(s->out + from, s->size - from);
}

/* ---- The figures ---- */

typedef struct {
    double first_screen_ms;
    double memory_kb;
} Start;

static Start start_up(const Program* p, size_t screen_size) {
    Session* s = start(p->argv);
    wait_bytes(s, screen_size, p->name);
    Start r = {(arrival(s, screen_size - 1) - s->exec_time) * 1000, 0};
    /* At the title (the game) or on its first screen, once that is whole. */
    settle(s, 0.02);
    r.memory_kb = (double)own_memory_kb(s->pid);
    stop(s);
    return r;
}

typedef struct {
    double cpu_ms;
    double writes;
} Moves;

/* `moves` keys, alternately `keys[0]` and `keys[1]`, each sent once the answer to the one
 * before has arrived whole (`sizes`), or, with no sizes, once the program fell quiet. */
static Moves paced_moves(Session* s, const char* keys, const size_t* sizes, int moves) {
    const long long cpu = on_cpu_ns(s->pid);
    const long long writes = write_calls(s->pid);
    size_t expected = s->size;
    for (int i = 0; i < moves; ++i) {
        send(s, &keys[i % 2], 1);
        if (sizes != NULL) {
            expected += sizes[i % 2];
            wait_bytes(s, expected, "a move's answer");
        } else {
            const size_t before = s->size;
            wait_bytes(s, before + 1, "a move's answer");
            settle(s, 0.003);
        }
    }
    settle(s, 0.05);
    if (sizes != NULL && s->size != expected)
        fail("the moves' answers were %zu bytes, not %zu", s->size, expected);
    Moves m = {(double)(on_cpu_ns(s->pid) - cpu) / 1e6, (double)(write_calls(s->pid) - writes)};
    return m;
}

int main(int argc, char** argv) {
    const char* qolt = NULL;
    const char* floor = NULL;
    const char* peer = NULL;
    int runs = 21;
    int moves = 2000;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--moves") == 0 && i + 1 < argc) {
            moves = atoi(argv[++i]) / 2 * 2;
        } else if (qolt == NULL) {
            qolt = argv[i];
        } else if (floor == NULL) {
            floor = argv[i];
        } else {
            peer = argv[i];
        }
    }
    if (qolt == NULL || floor == NULL || runs < 1 || moves < 2) {
        fprintf(stderr, "usage: %s QOLT FLOOR [PEER] [--runs N] [--moves N]\n", argv[0]);
        return 2;
    }
    if (peer != NULL && access(peer, X_OK) != 0) {
        fprintf(stderr, "pty harness: no peer at %s; measuring without it\n", peer);
        peer = NULL;
    }
    char home[] = "/tmp/qolt-harness-XXXXXX";
    if (mkdtemp(home) == NULL) fail("no temporary directory");
    char home_var[64];
    snprintf(home_var, sizeof home_var, "HOME=%s", home);
    char* env[] = {"TERM=xterm-256color", "LANG=C.UTF-8", home_var, "PATH=/usr/bin:/bin:/usr/games",
                   NULL};
    environment = env;
    /* An executable written moments before keeps dirty page-cache pages, which smaps
     * counts as the process's own. */
    sync();

    Program game = {"qolt", {(char*)qolt, NULL}};
    Program other = {"freesweep", {(char*)peer, "-f", "-h", "20", "-w", "20", NULL}};

    /* The bytes the floor replays, and how many bytes make each first screen. */
    Session* s = start(game.argv);
    wait_for(s, TITLE_END, 0);
    settle(s, 0.2);
    const Bytes title = copy_bytes(s->out, s->size);
    stop(s);
    size_t peer_screen = 0;
    if (peer != NULL) {
        s = start(other.argv);
        wait_for(s, PEER_SCREEN_END, 0);
        settle(s, 0.3);
        peer_screen = s->size;
        stop(s);
    }
    const Bytes none = copy_bytes((const unsigned char*)"", 0);
    const Program floor_title = floor_with(floor, &title, "", NULL);

    printf("qolt: %s; floor: %s; peer: %s\n", qolt, floor, peer != NULL ? peer : "none");
    printf("TERM=xterm-256color LANG=C.UTF-8, %d x %d; medians of %d runs taking turns\n\n", COLS,
           ROWS, runs);

    /* Start-up and memory at the first screen. */
    double* q_start = calloc((size_t)runs, sizeof(double));
    double* f_start = calloc((size_t)runs, sizeof(double));
    double* p_start = calloc((size_t)runs, sizeof(double));
    double* q_mem = calloc((size_t)runs, sizeof(double));
    double* f_mem = calloc((size_t)runs, sizeof(double));
    double* p_mem = calloc((size_t)runs, sizeof(double));
    for (int i = 0; i < runs; ++i) {
        Start r = start_up(&game, title.size);
        q_start[i] = r.first_screen_ms;
        q_mem[i] = r.memory_kb;
        r = start_up(&floor_title, title.size);
        f_start[i] = r.first_screen_ms;
        f_mem[i] = r.memory_kb;
        if (peer != NULL) {
            r = start_up(&other, peer_screen);
            p_start[i] = r.first_screen_ms;
            p_mem[i] = r.memory_kb;
        }
    }
    const double qs = median(q_start, runs), fs = median(f_start, runs);
    const double qm = median(q_mem, runs), fm = median(f_mem, runs);
    printf("%-46s %10s %10s %7s %12s\n", "figure", "qolt", "floor", "ratio", "freesweep");
    printf("%-46s %8.3f ms %7.3f ms %6.2fx", "start to the end of the first screen", qs, fs,
           qs / fs);
    if (peer != NULL) printf(" %9.3f ms", median(p_start, runs));
    printf("\n%-46s %7.0f kB %7.0f kB %6.2fx", "own memory at the title (first screen)", qm, fm,
           qm / fm);
    if (peer != NULL) printf(" %9.0f kB", median(p_mem, runs));
    printf("   (%zu B first screen", title.size);
    if (peer != NULL) printf("; freesweep's %zu B", peer_screen);
    printf(")\n");

    /* Paced cursor moves on the 20 x 20 board: the game's answers captured first. */
    s = start(game.argv);
    through_title(s, "3");
    settle(s, 0.2);
    Bytes answers[2];
    for (int i = 0; i < 2; ++i) {
        answers[0] = answer_to(s, "d", 0.03);
        answers[1] = answer_to(s, "a", 0.03);
    }
    stop(s);
    const size_t sizes[2] = {answers[0].size, answers[1].size};
    const Program floor_moves = floor_with(floor, &none, "da", answers);
    const int turns = runs < 5 ? runs : 5;
    double q_cpu[5], f_cpu[5], p_cpu[5], q_writes[5], p_writes[5];
    for (int i = 0; i < turns; ++i) {
        s = start(game.argv);
        through_title(s, "3");
        settle(s, 0.2);
        /* The first pair leaves the terminal's pen and cursor as every later one does. */
        for (int k = 0; k < 2; ++k) {
            Bytes warm = answer_to(s, "d", 0.03);
            free(warm.data);
            warm = answer_to(s, "a", 0.03);
            free(warm.data);
        }
        Moves m = paced_moves(s, "da", sizes, moves);
        q_cpu[i] = m.cpu_ms;
        q_writes[i] = m.writes;
        stop(s);
        s = start(floor_moves.argv);
        settle(s, 0.02);
        f_cpu[i] = paced_moves(s, "da", sizes, moves).cpu_ms;
        stop(s);
        if (peer != NULL) {
            s = start(other.argv);
            wait_for(s, PEER_SCREEN_END, 0);
            settle(s, 0.3);
            m = paced_moves(s, "lh", NULL, moves);
            p_cpu[i] = m.cpu_ms;
            p_writes[i] = m.writes;
            stop(s);
        }
    }
    const double qc = median(q_cpu, turns), fc = median(f_cpu, turns);
    char label[96];
    snprintf(label, sizeof label, "CPU for %d paced cursor moves", moves);
    printf("%-46s %8.2f ms %7.2f ms %6.2fx", label, qc, fc, qc / fc);
    if (peer != NULL) printf(" %9.2f ms", median(p_cpu, turns));
    printf("   (%zu + %zu B a pair, %.0f writes", sizes[0], sizes[1], median(q_writes, turns));
    if (peer != NULL) printf("; freesweep %.0f writes", median(p_writes, turns));
    printf(")\n");

    /* The largest cross: 23 x 69 without mines, opened in its middle. */
    Bytes cross = {0};
    /* The floor is walked there too, each move answered with the game's last answer to it,
     * so that it answers the cross as warm as the game does. */
    Bytes cross_moves[3] = {{0}, {0}, {0}};
    double* q_cross = calloc((size_t)runs, sizeof(double));
    double* f_cross = calloc((size_t)runs, sizeof(double));
    double cross_writes = 0;
    Program floor_cross = {0};
    for (int i = 0; i < runs; ++i) {
        s = start(game.argv);
        through_title(s, "4");
        custom_board(s, "23\r", "69\r", "0\r");
        for (int k = 0; k < 45; ++k) {
            const size_t before = s->size;
            send(s, k < 34 ? "d" : "s", 1);
            wait_bytes(s, before + 1, "a move's answer");
            settle(s, 0.002);
            if (i == 0 && (k == 33 || k == 44)) {
                free(cross_moves[k == 33 ? 0 : 1].data);
                cross_moves[k == 33 ? 0 : 1] = copy_bytes(s->out + before, s->size - before);
            }
        }
        const size_t from = s->size;
        const long long writes = write_calls(s->pid);
        const double sent = send(s, " ", 1);
        if (i == 0) {
            settle(s, 0.1);
            cross = copy_bytes(s->out + from, s->size - from);
            cross_moves[2] = cross;
            floor_cross = floor_with(floor, &title, "ds ", cross_moves);
        } else {
            wait_bytes(s, from + cross.size, "the cross");
            settle(s, 0.02);
            if (s->size != from + cross.size) fail("the cross came out in another size");
        }
        q_cross[i] = (arrival(s, from + cross.size - 1) - sent) * 1000;
        cross_writes = (double)(write_calls(s->pid) - writes);
        stop(s);

        s = start(floor_cross.argv);
        wait_bytes(s, title.size, "the floor's first screen");
        settle(s, 0.02);
        for (int k = 0; k < 45; ++k) {
            const size_t before = s->size;
            send(s, k < 34 ? "d" : "s", 1);
            wait_bytes(s, before + 1, "the floor's move");
            settle(s, 0.002);
        }
        const size_t floor_from = s->size;
        const double floor_sent = send(s, " ", 1);
        wait_bytes(s, floor_from + cross.size, "the floor's cross");
        f_cross[i] = (arrival(s, floor_from + cross.size - 1) - floor_sent) * 1000;
        stop(s);
    }
    const double qx = median(q_cross, runs), fx = median(f_cross, runs);
    printf("%-46s %8.3f ms %7.3f ms %6.2fx %12s   (%zu B in %.0f write(s))\n",
           "the largest cross (23 x 69), key to last byte", qx, fx, qx / fx, "-", cross.size,
           cross_writes);

    /* A lone Escape in play on the 10 x 10 board, to the first byte of the answer and to
     * the end of the game. */
    double* q_esc = calloc((size_t)runs, sizeof(double));
    double* q_exit = calloc((size_t)runs, sizeof(double));
    for (int i = 0; i < runs; ++i) {
        s = start(game.argv);
        through_title(s, "1");
        settle(s, 0.1);
        const size_t from = s->size;
        const double sent = send(s, "\x1b", 1);
        const double deadline = now() + TIMEOUT;
        while (!s->exited && now() < deadline) pump(s, deadline);
        settle(s, 0.02);
        if (s->size == from) fail("Escape brought no answer");
        q_esc[i] = (arrival(s, from) - sent) * 1000;
        q_exit[i] = (s->exit_time - sent) * 1000;
        stop(s);
    }
    printf("%-46s %8.2f ms %10s %7s", "lone Escape in play, to its answer", median(q_esc, runs),
           "-", "-");
    if (peer != NULL) {
        /* Not one of its keys: it answers with a bell once its terminal library has given
         * up waiting for the rest of a sequence. */
        double p_esc[5];
        s = start(other.argv);
        wait_for(s, PEER_SCREEN_END, 0);
        settle(s, 0.3);
        for (int i = 0; i < 5; ++i) {
            const size_t from = s->size;
            const double sent = send(s, "\x1b", 1);
            p_esc[i] = (arrival(s, wait_for(s, "\x07", from)) - sent) * 1000;
            settle(s, 0.1);
        }
        stop(s);
        printf(" %9.2f ms", median(p_esc, 5));
    }
    printf("\n%-46s %8.2f ms\n", "lone Escape in play, to the game's end", median(q_exit, runs));
    rmdir(home);
    return 0;
}
