/*
 * Stores integers, doubles and raw bytes in one vector in a byte order that does not depend on the
 * host. The typed appends encode into a small buffer and go through AppendBytes, which enforces
 * the size limit; every read first passes CanRead. Nothing records types or lengths, so a reader
 * must ask for the values in the order they were appended.
 */
#include "core/IStateChunk.h"

#include <bit>
#include <climits>
#include <new>

namespace cindermill {

namespace {

// Positions are 32-bit signed, so a chunk never grows past what they can address.
constexpr std::size_t kMaxChunkSize = INT_MAX;

template <typename Unsigned>
void EncodeLittleEndian(Unsigned value, uint8_t* out) {
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

template <typename Unsigned>
Unsigned DecodeLittleEndian(const uint8_t* in) {
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
        // The inner cast widens the byte before the shift; as a plain int it could not be shifted
        // by 32 bits or more for a 64-bit value.
        value |= static_cast<Unsigned>(static_cast<Unsigned>(in[i]) << (8 * i));
    }
    return value;
}

} // namespace

bool IStateChunk::AppendBytes(std::span<const uint8_t> bytes) {
    // The size never exceeds the limit, so this subtraction cannot wrap, whereas adding the two
    // sizes could.
    if (bytes.size() > kMaxChunkSize - mBytes.size()) {
        return false;
    }
    try {
        mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool IStateChunk::AppendInt32(int32_t value) {
    uint8_t bytes[4];
    EncodeLittleEndian(static_cast<uint32_t>(value), bytes);
    return AppendBytes(bytes);
}

bool IStateChunk::AppendDouble(double value) {
    uint8_t bytes[8];
    EncodeLittleEndian(std::bit_cast<uint64_t>(value), bytes);
    return AppendBytes(bytes);
}

bool IStateChunk::CanRead(int position, std::size_t count) const {
    // The count is compared first so that the subtraction cannot wrap. With 12 bytes stored, an
    // 8-byte read fits at position 4 but not at 5.
    return position >= 0 && count <= mBytes.size() &&
           static_cast<std::size_t>(position) <= mBytes.size() - count;
}

int IStateChunk::ReadInt32(int32_t& value, int position) const {
    if (!CanRead(position, 4)) {
        return -1;
    }
    value = static_cast<int32_t>(DecodeLittleEndian<uint32_t>(mBytes.data() + position));
    return position + 4;
}

int IStateChunk::ReadDouble(double& value, int position) const {
    if (!CanRead(position, 8)) {
        return -1;
    }
    value = std::bit_cast<double>(DecodeLittleEndian<uint64_t>(mBytes.data() + position));
    return position + 8;
}

int IStateChunk::ReadBytes(std::span<uint8_t> bytes, int position) const {
    if (!CanRead(position, bytes.size())) {
        return -1;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = mBytes[static_cast<std::size_t>(position) + i];
    }
    return position + static_cast<int>(bytes.size());
}

bool IStateChunk::Reserve(std::size_t capacity) {
    if (capacity > kMaxChunkSize) {
        return false;
    }
    try {
        mBytes.reserve(capacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace cindermill
