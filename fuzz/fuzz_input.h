#pragma once
// Reads a fuzzer's input as a stream of small values; once the bytes run out every value is 0,
// so any input, however short, is a complete scenario.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool Flag() { return (Byte() & 1U) != 0; }
    std::uint32_t Word() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = (value << 8U) | Byte();
        }
        return value;
    }
    // Up to `most` of the next bytes.
    std::string Bytes(std::size_t most) {
        const std::size_t count = most < size_ - Consumed() ? most : size_ - Consumed();
        std::string bytes(reinterpret_cast<const char*>(data_ + at_), count);
        at_ += count;
        return bytes;
    }
    std::string Rest() { return Bytes(size_); }

private:
    std::size_t Consumed() const { return at_ < size_ ? at_ : size_; }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz
