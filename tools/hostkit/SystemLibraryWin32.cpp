// Modules on Windows: DLLs loaded with LoadLibrary; InitDll and ExitDll take no arguments.
#include "tools/hostkit/SystemLibrary.h"
#include "vst3/sdk/PluginFactory.h"

#include <windows.h>

namespace cindermill::hostkit::system_library {

namespace {

std::string LastErrorText() {
    // The code is read first, because the calls below may replace the thread's last error.
    const DWORD code = GetLastError();
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the
    // pointer, hence the cast of &text. IGNORE_INSERTS leaves placeholders alone, as no arguments
    // are passed for them.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : std::string();
    // The text has been copied by now. LocalFree accepts null, which covers a failed
    // FormatMessageA.
    LocalFree(text);
    // System messages end in a line break; trimming it lets the error code follow on the same
    // line, as in "Access is denied. (error 5)".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message + " (error " + std::to_string(code) + ")";
}

using ExitDllProc = bool (*)();

} // namespace

std::filesystem::path BundleBinary(const std::filesystem::path& bundle) {
    return bundle / "Contents" / "x86_64-win" / (bundle.stem().string() + ".vst3");
}

void* Open(const std::string& path, std::string& error) {
    const std::wstring widePath = std::filesystem::path(path).wstring();
    HMODULE library = LoadLibraryW(widePath.c_str());
    if (library == nullptr) {
        error = LastErrorText();
    }
    return reinterpret_cast<void*>(library);
}

void* Find(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void Close(void* library) noexcept {
    FreeLibrary(static_cast<HMODULE>(library));
}

std::vector<std::string> EntryFunctionNames() {
    return {"InitDll", "ExitDll"};
}

bool Enter(void* library, std::string& entry) {
    entry.clear();
    auto initDll = reinterpret_cast<vst3::InitDllProc>(Find(library, "InitDll"));
    // A DLL without InitDll counts as entered: the result is true and entry stays empty.
    if (initDll == nullptr) {
        return true;
    }
    entry = "InitDll";
    return initDll();
}

// The entry name is not needed, as ExitDll is the one exit function looked up here.
void Exit(void* library, const std::string& /*entry*/) noexcept {
    if (auto exit = reinterpret_cast<ExitDllProc>(Find(library, "ExitDll"))) {
        exit();
    }
}

} // namespace cindermill::hostkit::system_library
