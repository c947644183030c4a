#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace cindermill {

// A growable little-endian byte sequence. Values are appended at the end and read back at a position:
// a read of n bytes at position p succeeds when p >= 0 and p + n <= Size(), yields the value and returns
// p + n; otherwise it returns -1 and leaves the caller's variable untouched. A failed read at -1 stays -1,
// so a sequence of reads can be chained without checking each one.
class IStateChunk {
public:
    IStateChunk() = default;

    // Each append returns false, and leaves the chunk as it was, when the chunk cannot grow.
    bool AppendInt32(int32_t value);
    bool AppendDouble(double value);
    bool AppendBytes(std::span<const uint8_t> bytes);

    [[nodiscard]] int ReadInt32(int32_t& value, int position) const;
    [[nodiscard]] int ReadDouble(double& value, int position) const;
    [[nodiscard]] int ReadBytes(std::span<uint8_t> bytes, int position) const;

    [[nodiscard]] int Size() const { return static_cast<int>(mBytes.size()); }
    [[nodiscard]] std::span<const uint8_t> Bytes() const { return mBytes; }
    [[nodiscard]] const uint8_t* Data() const { return mBytes.data(); }

    // Empties the chunk, keeping its storage.
    void Clear() { mBytes.clear(); }
    // Makes room for capacity bytes so that appends up to that size do not allocate.
    bool Reserve(std::size_t capacity);
    [[nodiscard]] std::size_t Capacity() const { return mBytes.capacity(); }

private:
    [[nodiscard]] bool CanRead(int position, std::size_t count) const;

    std::vector<uint8_t> mBytes;
};

} // namespace cindermill
