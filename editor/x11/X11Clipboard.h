#pragma once
// Reads the text on the CLIPBOARD selection, as UTF-8 or as Latin-1 text, asking its owner through one
// of our windows and waiting a bounded time for the answer.

#include <optional>
#include <string>

struct _XDisplay;

namespace cindermill::x11 {

// The longest the owner of the clipboard gets to answer.
inline constexpr int kClipboardWaitMilliseconds = 500;

// The clipboard's text, or none when nobody owns the clipboard, the owner offers no text, the text is
// too large for a single transfer, or no answer came in time. Events for other purposes that arrive
// meanwhile stay queued for the caller.
std::optional<std::string> ReadClipboardText(_XDisplay* display, unsigned long requestor,
                                             int waitMilliseconds = kClipboardWaitMilliseconds);

} // namespace cindermill::x11
