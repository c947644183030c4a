#pragma once
// Byte streams the host hands to the plug-in for state exchange.

#include "vst3/sdk/FUnknown.h"

namespace vst3 {

class IBStream : public FUnknown {
public:
    static constexpr int32 kIBSeekSet = 0;
    static constexpr int32 kIBSeekCur = 1;
    static constexpr int32 kIBSeekEnd = 2;

    /// `numBytesRead` may be null.
    virtual tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    /// `numBytesWritten` may be null. The buffer is not const in the interface.
    virtual tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    /// `mode` is one of kIBSeekSet/Cur/End; `result` may be null.
    virtual tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult PLUGIN_API tell(int64* pos) = 0;

    static constexpr Uid iid{0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};

protected:
    ~IBStream() = default;
};

/// Optional second face of a stream.
class ISizeableStream : public FUnknown {
public:
    virtual tresult PLUGIN_API getStreamSize(int64& size) = 0;
    virtual tresult PLUGIN_API setStreamSize(int64 size) = 0;

    static constexpr Uid iid{0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F};

protected:
    ~ISizeableStream() = default;
};

} // namespace vst3
