// What every fuzz target needs: a broken invariant stops the run as a crash, so
// that libFuzzer keeps the input, and a way to read the input a piece at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qolt::fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "broken invariant: %s\n%s\n", what, detail.c_str());
    std::abort();
}

inline void require(bool holds, const char* what) {
    if (!holds) fail(what, {});
}
// `detail` gives the message; it is called only when the invariant is broken,
// since building messages for every check would cost more than the checks.
template <typename Detail>
void require(bool holds, const char* what, const Detail& detail) {
    if (!holds) fail(what, detail());
}

// A text with every byte outside printable ASCII written as \xNN.
inline std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out.push_back(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

// The fuzzer's bytes from the front; past the end every byte reads as 0.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }
    // Up to `count` bytes, fewer at the end.
    std::string_view bytes(std::size_t count) {
        const std::size_t left = empty() ? 0 : size_ - at_;
        const std::size_t taken = count < left ? count : left;
        const std::string_view piece(reinterpret_cast<const char*>(data_) + at_, taken);
        at_ += taken;
        return piece;
    }
    std::string_view rest() { return bytes(size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace qolt::fuzz
