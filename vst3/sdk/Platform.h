#pragma once
// Everything of the VST 3 binary interface that differs between Windows and the other platforms:
// the calling-convention and export macros, the result-code values and the byte layout of
// identifiers. Every other header of this layer is platform-independent.

#include <cstdint>

namespace vst3 {

#if defined(_WIN32)
#define PLUGIN_API __stdcall
#define VST3_EXPORT extern "C" __declspec(dllexport)
/// Identifiers use the Windows GUID layout: the first word and both halves of the second word
/// are stored least significant byte first.
inline constexpr bool kComUidLayout = true;
#else
#define PLUGIN_API
#define VST3_EXPORT extern "C" __attribute__((visibility("default")))
/// Identifiers store all four words most significant byte first.
inline constexpr bool kComUidLayout = false;
#endif

using tresult = std::int32_t;

#if defined(_WIN32)
// COM-compatible values (E_NOINTERFACE, S_OK, S_FALSE, E_INVALIDARG, ...).
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
#endif

} // namespace vst3
