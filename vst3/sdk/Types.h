#pragma once
// Basic types of the VST 3 binary interface. Sizes are fixed on every target; C `long` and
// `wchar_t` are never used because their sizes differ between Linux and Windows.

#include "vst3/sdk/Platform.h"

#include <cstdint>

namespace vst3 {

using int8 = char; // plain char, as in the interface definition
using uint8 = std::uint8_t;
using uchar = unsigned char;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TSize = int64;
using TBool = uint8; // one byte, not C++ bool
using char8 = char;
using char16 = char16_t;
using TChar = char16; // one UTF-16 code unit

/// A UTF-16 text field of 128 units: at most 127 characters and a terminating zero.
using String128 = TChar[128];
using CStringA = const char8*;
using CStringW = const char16*;
/// Zero-terminated 8-bit identifier text (platform types, message and attribute ids).
using FIDString = const char8*;

/// 16 raw identifier bytes; see Uid for their construction.
using TUID = char[16];

using ParamID = uint32;
using ParamValue = double;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using Speaker = uint64;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using KnobMode = int32;
using TSamples = int64;
using TQuarterNotes = double;
using CtrlNumber = int16;
using UCoord = int32;
using AttrID = const char8*;

static_assert(sizeof(int16) == 2 && sizeof(int32) == 4 && sizeof(int64) == 8 && alignof(int64) == 8);
static_assert(sizeof(TBool) == 1 && sizeof(TChar) == 2 && sizeof(String128) == 256);
static_assert(sizeof(TUID) == 16 && alignof(TUID) == 1);

} // namespace vst3
