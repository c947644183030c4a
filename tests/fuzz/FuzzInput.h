#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// The entry point every fuzz target defines, called once per input by libFuzzer or by the plain driver.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace cindermill::fuzz {

// Reads values off the front of a fuzz input; once the input is used up every value reads as zero.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    template <class T>
    T Take() {
        T value{};
        const std::size_t count = sizeof(T) < mSize ? sizeof(T) : mSize;
        if (count > 0) {
            std::memcpy(&value, mData, count);
        }
        mData += count;
        mSize -= count;
        return value;
    }

    // Up to maxCount bytes, as many as are left.
    std::span<const uint8_t> TakeBytes(std::size_t maxCount) {
        const std::size_t count = maxCount < mSize ? maxCount : mSize;
        const std::span<const uint8_t> bytes(mData, count);
        mData += count;
        mSize -= count;
        return bytes;
    }

    [[nodiscard]] std::span<const uint8_t> Rest() const { return {mData, mSize}; }
    [[nodiscard]] bool Empty() const { return mSize == 0; }

private:
    const uint8_t* mData;
    std::size_t mSize;
};

} // namespace cindermill::fuzz
