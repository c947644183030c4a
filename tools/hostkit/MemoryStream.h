#pragma once
// A byte stream in memory, as hosts hand to a plug-in for its state: reads, writes, seeks, and tells its
// size. Writing past the end grows it; reading past the end delivers what there is.

#include "vst3/sdk/FObject.h"
#include "vst3/sdk/Stream.h"

#include <cstdint>
#include <span>
#include <vector>

namespace cindermill::hostkit {

class MemoryStream : public vst3::ComObject<vst3::IBStream, vst3::ISizeableStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::span<const uint8_t> bytes) : mBytes(bytes.begin(), bytes.end()) {}

    // IBStream. Every pointer argument may be null; a negative count is refused with kInvalidArgument.
    vst3::tresult PLUGIN_API read(void* buffer, vst3::int32 numBytes,
                                  vst3::int32* numBytesRead) noexcept override;
    vst3::tresult PLUGIN_API write(void* buffer, vst3::int32 numBytes,
                                   vst3::int32* numBytesWritten) noexcept override;
    // A position before the start is refused; one past the end is allowed (a later write fills the gap
    // with zeros).
    vst3::tresult PLUGIN_API seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) noexcept override;
    vst3::tresult PLUGIN_API tell(vst3::int64* pos) noexcept override;

    // ISizeableStream
    vst3::tresult PLUGIN_API getStreamSize(vst3::int64& size) noexcept override;
    vst3::tresult PLUGIN_API setStreamSize(vst3::int64 size) noexcept override;

    [[nodiscard]] std::span<const uint8_t> Bytes() const { return mBytes; }
    // Replaces the contents and rewinds.
    void SetBytes(std::span<const uint8_t> bytes);
    // Empties the stream and rewinds.
    void Clear();
    void Rewind() { mPosition = 0; }
    [[nodiscard]] int64_t Position() const { return mPosition; }

private:
    std::vector<uint8_t> mBytes;
    int64_t mPosition = 0;
};

} // namespace cindermill::hostkit
