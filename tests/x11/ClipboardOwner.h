#pragma once
// Another program's clipboard: owns the CLIPBOARD selection on a connection and a thread of its own and
// hands out its text when asked.

#include <atomic>
#include <string>
#include <thread>

namespace cindermill::test {

enum class ClipboardOffer {
    kUtf8,   // as UTF8_STRING and as STRING (Latin-1)
    kLatin1, // only as STRING
    kSilent, // takes the selection and never answers a request
};

class ClipboardOwner {
public:
    explicit ClipboardOwner(std::string text, ClipboardOffer offer = ClipboardOffer::kUtf8);
    ~ClipboardOwner();
    // Whether the selection was taken.
    [[nodiscard]] bool Owns() const { return mOwns.load(); }

private:
    void Serve();

    std::string mText;
    ClipboardOffer mOffer;
    std::atomic<bool> mOwns{false};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

} // namespace cindermill::test
