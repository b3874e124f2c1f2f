// The little of the C++ runtime's library that the game calls: with these in the
// executable, the linker leaves libstdc++ off the list of libraries it needs, and the
// game starts without loading and relocating a library of two megabytes.
//
// The game throws nothing and is built without exceptions, so a failed allocation or a
// container asked past its size has no one to catch it: as an uncaught exception would,
// the process ends with SIGABRT, whose handler gives the terminal back.
//
// Only GNU's library is known well enough for this: with any other (LLVM's libc++ on
// macOS and FreeBSD) the game links the platform's C++ runtime as usual.
#include <version>

#if defined(__GLIBCXX__)
#include <bits/functexcept.h>  // the library's declarations, which these must match
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

// This is where the game's memory is managed by hand, so that nothing else needs to.
// NOLINTBEGIN(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
namespace {

// One line in one write, which needs no memory.
[[noreturn]] void fail(const char* what) {
    constexpr std::string_view PREFIX = "qolt: ";
    std::array<char, 160> line{};
    std::memcpy(line.data(), PREFIX.data(), PREFIX.size());
    const std::size_t size = std::min(std::strlen(what), line.size() - PREFIX.size() - 1);
    std::memcpy(line.data() + PREFIX.size(), what, size);
    line[PREFIX.size() + size] = '\n';
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, line.data(), PREFIX.size() + size + 1);
    std::abort();
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    fail("out of memory");
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
// NOLINTEND(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)

// What the library's containers call where they would throw. NOLINTBEGIN(*-reserved-identifier)
namespace std {
void __throw_bad_alloc() { fail("out of memory"); }
void __throw_bad_array_new_length() { fail("array length out of range"); }
void __throw_length_error(const char* what) { fail(what); }
void __throw_logic_error(const char* what) { fail(what); }
void __throw_out_of_range_fmt(const char* format, ...) { fail(format); }
}  // namespace std
// NOLINTEND(*-reserved-identifier)

#endif  // __GLIBCXX__
