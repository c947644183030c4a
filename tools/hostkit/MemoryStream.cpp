/*
 * Keeps a stream as a byte vector and one position that read, write and seek share. The position
 * may lie beyond the end, after a seek or a shrink; reads then deliver nothing, and a write grows
 * the vector up to its own end. Sizes and positions are held within the int32 range, and arguments
 * are checked before any state changes, so a refused call leaves the stream as it was.
 */
#include "tools/hostkit/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace cindermill::hostkit {

using vst3::int32;
using vst3::int64;
using vst3::tresult;

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) noexcept {
    if (numBytesRead != nullptr) {
        *numBytesRead = 0;
    }
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) {
        return vst3::kInvalidArgument;
    }
    const auto size = static_cast<int64>(mBytes.size());
    // Negative when the position is past the end, hence the clamp to 0. With 10 bytes and the
    // position at 8, a request for 5 delivers 2 and still succeeds.
    const int64 available = std::max<int64>(size - mPosition, 0);
    const auto count = static_cast<int32>(std::min<int64>(numBytes, available));
    if (count > 0) {
        std::memcpy(buffer, mBytes.data() + mPosition, static_cast<std::size_t>(count));
        mPosition += count;
    }
    if (numBytesRead != nullptr) {
        *numBytesRead = count;
    }
    return vst3::kResultOk;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) noexcept {
    if (numBytesWritten != nullptr) {
        *numBytesWritten = 0;
    }
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) {
        return vst3::kInvalidArgument;
    }
    // Streams are kept below 2 GiB, like every count of the interface.
    if (mPosition > std::numeric_limits<int32>::max() - static_cast<int64>(numBytes)) {
        return vst3::kInvalidArgument;
    }
    const int64 end = mPosition + numBytes;
    // The method is noexcept, so an exception from the allocation must become a result code here.
    // Neither contents nor position have changed by then.
    try {
        if (end > static_cast<int64>(mBytes.size())) {
            mBytes.resize(static_cast<std::size_t>(end), 0);
        }
    } catch (...) {
        return vst3::kOutOfMemory;
    }
    // A null buffer is accepted with a count of 0, and memcpy must not be given one.
    if (numBytes > 0) {
        std::memcpy(mBytes.data() + mPosition, buffer, static_cast<std::size_t>(numBytes));
    }
    mPosition = end;
    if (numBytesWritten != nullptr) {
        *numBytesWritten = numBytes;
    }
    return vst3::kResultOk;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result) noexcept {
    int64 base = 0;
    switch (mode) {
    case vst3::IBStream::kIBSeekSet:
        base = 0;
        break;
    case vst3::IBStream::kIBSeekCur:
        base = mPosition;
        break;
    case vst3::IBStream::kIBSeekEnd:
        base = static_cast<int64>(mBytes.size());
        break;
    default:
        return vst3::kInvalidArgument;
    }
    // Positions stay within the 2 GiB a stream can hold.
    if (pos > std::numeric_limits<int32>::max() ||
        pos < -static_cast<int64>(std::numeric_limits<int32>::max()) || base + pos < 0 ||
        base + pos > std::numeric_limits<int32>::max()) {
        // The range of pos itself is tested before base is added, so the sum cannot overflow int64
        // even for extreme offsets.
        return vst3::kInvalidArgument;
    }
    mPosition = base + pos;
    if (result != nullptr) {
        *result = mPosition;
    }
    return vst3::kResultOk;
}

tresult PLUGIN_API MemoryStream::tell(int64* pos) noexcept {
    if (pos == nullptr) {
        return vst3::kInvalidArgument;
    }
    *pos = mPosition;
    return vst3::kResultOk;
}

tresult PLUGIN_API MemoryStream::getStreamSize(int64& size) noexcept {
    size = static_cast<int64>(mBytes.size());
    return vst3::kResultOk;
}

tresult PLUGIN_API MemoryStream::setStreamSize(int64 size) noexcept {
    if (size < 0 || size > std::numeric_limits<int32>::max()) {
        return vst3::kInvalidArgument;
    }
    try {
        // The position stays put: after shrinking from 10 bytes to 4 with the position at 10, a
        // read delivers nothing and a write zero-fills bytes 4 to 9.
        mBytes.resize(static_cast<std::size_t>(size), 0);
    } catch (...) {
        return vst3::kOutOfMemory;
    }
    return vst3::kResultOk;
}

void MemoryStream::SetBytes(std::span<const uint8_t> bytes) {
    // The span must not view this stream's own bytes, since assign overwrites them while reading.
    mBytes.assign(bytes.begin(), bytes.end());
    mPosition = 0;
}

void MemoryStream::Clear() {
    mBytes.clear();
    mPosition = 0;
}

} // namespace cindermill::hostkit
