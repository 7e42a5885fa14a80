// Reads a fuzz input as a stream of small decisions: numbers in a range,
// short strings, and whatever is left. Past the end every read gives its
// smallest value, so any input describes a complete case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Stops the run on a property that does not hold, naming it.
#define FUZZ_CHECK(cond)                                                          \
    do {                                                                          \
        if (!(cond)) {                                                            \
            std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                         \
        }                                                                         \
    } while (0)

namespace vora::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    // A number from lo to hi (hi - lo below 65536).
    int Int(int lo, int hi) {
        const unsigned span = static_cast<unsigned>(hi - lo) + 1;
        unsigned v = Byte();
        if (span > 256) v = v << 8 | Byte();
        return lo + static_cast<int>(v % span);
    }

    bool Bool() { return Byte() & 1; }

    // A string of up to `maxLength` bytes: a length byte, then the bytes.
    std::string String(size_t maxLength) {
        size_t n = Byte() % (maxLength + 1);
        n = n < size_ - pos_ ? n : size_ - pos_;
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }

    std::string_view Rest() {
        std::string_view rest(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
        pos_ = size_;
        return rest;
    }

    bool AtEnd() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace vora::fuzz
