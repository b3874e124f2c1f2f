// Loaded into the game with LD_PRELOAD: the Nth call of malloc, calloc or realloc fails
// (N from QOLT_FAIL_ALLOCATION; none when it is unset or 0), and with
// QOLT_COUNT_ALLOCATIONS set to a file, the number of calls is written there at exit.
// For the tests of a game that runs out of memory anywhere along the way. GNU's C library
// only: the allocator underneath is called by its own names.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

// NOLINTBEGIN: the C library's own entry points, replaced by the same names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
}

namespace {

long g_fail_at = -1;
long g_calls = 0;

// getenv allocates nothing, so it may be asked from inside malloc.
bool fails_now() {
    if (g_fail_at < 0) {
        const char* at = std::getenv("QOLT_FAIL_ALLOCATION");
        g_fail_at = at != nullptr ? std::atol(at) : 0;
    }
    return ++g_calls == g_fail_at;
}

struct CountAtExit {
    CountAtExit() = default;
    CountAtExit(const CountAtExit&) = delete;
    CountAtExit& operator=(const CountAtExit&) = delete;
    ~CountAtExit() {
        const char* path = std::getenv("QOLT_COUNT_ALLOCATIONS");
        if (path == nullptr) return;
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        char text[32];
        const int size = std::snprintf(text, sizeof text, "%ld\n", g_calls);
        if (size > 0) [[maybe_unused]]
            const ssize_t written = ::write(fd, text, static_cast<std::size_t>(size));
        ::close(fd);
    }
} count_at_exit;

}  // namespace

extern "C" {
void* malloc(std::size_t size) { return fails_now() ? nullptr : __libc_malloc(size); }
void* calloc(std::size_t count, std::size_t size) {
    return fails_now() ? nullptr : __libc_calloc(count, size);
}
void* realloc(void* memory, std::size_t size) {
    return fails_now() ? nullptr : __libc_realloc(memory, size);
}
}
// NOLINTEND
