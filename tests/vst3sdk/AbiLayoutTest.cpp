// Binary-interface checks that need a running program: identifier bytes and vtable slot numbers.
// Structure sizes and offsets are asserted at compile time in the headers themselves.

#include "vst3/sdk/Vst3.h"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace vst3 {
namespace {

// Compares the interface declarations with fixed tables of what a separately built binary expects:
// the bytes of the identifiers, the vtable slots of the methods and the numbers of the result
// codes. No interface method is called on an object. Identifiers are printed as hex by hexBytes
// and compared as text, while slotOf reads a slot number out of a member function pointer. Where
// platforms differ, kComUidLayout selects the expected values.
std::string hexBytes(const char* bytes) {
    std::string text;
    // Two hex digits and the terminator.
    char digits[3];
    for (int i = 0; i < 16; ++i) {
        // Without the cast a signed char such as 0xE8 would widen to FFFFFFE8, and the
        // three-character buffer would keep only "FF".
        std::snprintf(digits, sizeof(digits), "%02X", static_cast<unsigned char>(bytes[i]));
        text += digits;
    }
    return text;
}

// The two layouts differ in the first eight bytes only. For IComponent the first word E831FF31 is
// stored reversed as 31FF31E8, and each half of F2D54301 is reversed on its own, giving D5F20143;
// the last eight bytes are the same in both.
struct UidCase {
    Uid uid;
    const char* linuxBytes;
    const char* windowsBytes;
};

TEST(UidTest, BytesFollowThePlatformLayout) {
    const UidCase cases[] = {
        {FUnknown::iid, "0000000000000000C000000000000046", "0000000000000000C000000000000046"},
        {IComponent::iid, "E831FF31F2D54301928EBBEE25697802", "31FF31E8D5F20143928EBBEE25697802"},
        {IEditController::iid, "DCD7BBE37742448DA874AACC979C759E", "E3BBD7DC42778D44A874AACC979C759E"},
        {IPlugView::iid, "5BC32507D06049EAA6151B522B755B29", "0725C35B60D0EA49A6151B522B755B29"},
        {Uid(0xF2AEE70D, 0x00DE4F4E, 0x4B72656C, 0x31563369), "F2AEE70D00DE4F4E4B72656C31563369",
         "0DE7AEF2DE004E4F4B72656C31563369"},
    };
    for (const UidCase& c : cases) {
        // Only the stored bytes depend on the platform. The text form below is compared with
        // linuxBytes on both layouts.
        const char* expected = kComUidLayout ? c.windowsBytes : c.linuxBytes;
        EXPECT_EQ(hexBytes(c.uid.data()), expected);
        // 32 hex digits and the terminator.
        char text[33];
        c.uid.toString(text);
        EXPECT_EQ(std::string(text), c.linuxBytes) << "text form is the words in order";
    }
}

TEST(UidTest, ComparisonIsByteForByte) {
    char bytes[16];
    IComponent::iid.copyTo(bytes);
    EXPECT_TRUE(IComponent::iid.matches(bytes));
    EXPECT_TRUE(isSameUid(bytes, IComponent::iid));
    // Flipping one bit of the last byte leaves the first fifteen equal, so a comparison that stops
    // early would still report a match.
    bytes[15] ^= 1;
    EXPECT_FALSE(IComponent::iid.matches(bytes));
    // Null matches no identifier, whereas fromBytes turns null into the default Uid.
    EXPECT_FALSE(IComponent::iid.matches(nullptr));
    EXPECT_FALSE(isSameUid(nullptr, IComponent::iid));
    EXPECT_TRUE(Uid::fromBytes(IAudioProcessor::iid) == IAudioProcessor::iid);
    EXPECT_FALSE(IAudioProcessor::iid == IComponent::iid);
    EXPECT_TRUE(Uid::fromBytes(nullptr) == Uid());
    // The words are expected to be the same on either byte layout, so there is no platform branch
    // here.
    EXPECT_EQ(IAudioProcessor::iid.word(0), 0x42043F99u);
    EXPECT_EQ(IAudioProcessor::iid.word(1), 0xB7DA453Cu);
}

// Under the Itanium C++ ABI (Linux and mingw-w64) a pointer to a virtual member function holds
// 1 + the byte offset of its vtable entry.
template <class Method>
long slotOf(Method method) {
    // Under this ABI a member function pointer is two words, the function part and an adjustment
    // of the object pointer. A compiler with another representation fails here instead of giving
    // wrong slots.
    static_assert(sizeof(Method) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t raw[2];
    // A member function pointer cannot be cast to an integer, so its bytes are copied. Only the
    // first word is used.
    std::memcpy(raw, &method, sizeof(raw));
    return static_cast<long>((raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

struct SlotCase {
    const char* name;
    long slot;
    long expected;
};

// Slots count inherited methods first. FUnknown takes 0 to 2, so an interface derived directly
// from it starts at 3, and IComponent, which also inherits the two methods of IPluginBase, starts
// at 5. Adding, removing or reordering a virtual method shifts those declared after it, and a host
// built against the old order would then call the wrong one. That is why many rows name a method
// late in its interface: it moves if anything before it does.
TEST(VtableTest, MethodsSitInTheirSlots) {
    const SlotCase cases[] = {
        {"FUnknown::queryInterface", slotOf(&FUnknown::queryInterface), 0},
        {"FUnknown::release", slotOf(&FUnknown::release), 2},
        {"IPluginBase::terminate", slotOf(&IPluginBase::terminate), 4},
        {"IPluginFactory::createInstance", slotOf(&IPluginFactory::createInstance), 6},
        {"IPluginFactory2::getClassInfo2", slotOf(&IPluginFactory2::getClassInfo2), 7},
        {"IPluginFactory3::setHostContext", slotOf(&IPluginFactory3::setHostContext), 9},
        {"IComponent::getControllerClassId", slotOf(&IComponent::getControllerClassId), 5},
        {"IComponent::activateBus", slotOf(&IComponent::activateBus), 10},
        {"IComponent::getState", slotOf(&IComponent::getState), 13},
        {"IAudioProcessor::setBusArrangements", slotOf(&IAudioProcessor::setBusArrangements), 3},
        {"IAudioProcessor::process", slotOf(&IAudioProcessor::process), 9},
        {"IAudioProcessor::getTailSamples", slotOf(&IAudioProcessor::getTailSamples), 10},
        {"IProcessContextRequirements::get",
         slotOf(&IProcessContextRequirements::getProcessContextRequirements), 3},
        {"IEditController::setComponentState", slotOf(&IEditController::setComponentState), 5},
        {"IEditController::getEditorState", slotOf(&IEditController::getEditorState), 7},
        {"IEditController::getParamValueByString", slotOf(&IEditController::getParamValueByString), 11},
        {"IEditController::setParamNormalized", slotOf(&IEditController::setParamNormalized), 15},
        {"IEditController::createView", slotOf(&IEditController::createView), 17},
        {"IEditController2::openAboutBox", slotOf(&IEditController2::openAboutBox), 5},
        {"IComponentHandler::restartComponent", slotOf(&IComponentHandler::restartComponent), 6},
        {"IComponentHandler2::finishGroupEdit", slotOf(&IComponentHandler2::finishGroupEdit), 6},
        {"IComponentHandler3::createContextMenu", slotOf(&IComponentHandler3::createContextMenu), 3},
        {"IContextMenu::popup", slotOf(&IContextMenu::popup), 7},
        {"IContextMenuTarget::executeMenuItem", slotOf(&IContextMenuTarget::executeMenuItem), 3},
        {"IUnitInfo::getProgramPitchName", slotOf(&IUnitInfo::getProgramPitchName), 10},
        {"IUnitInfo::setUnitProgramData", slotOf(&IUnitInfo::setUnitProgramData), 14},
        {"IUnitHandler::notifyProgramListChange", slotOf(&IUnitHandler::notifyProgramListChange), 4},
        {"IConnectionPoint::notify", slotOf(&IConnectionPoint::notify), 5},
        {"IMessage::getAttributes", slotOf(&IMessage::getAttributes), 5},
        {"IAttributeList::getBinary", slotOf(&IAttributeList::getBinary), 10},
        {"IBStream::tell", slotOf(&IBStream::tell), 6},
        {"ISizeableStream::setStreamSize", slotOf(&ISizeableStream::setStreamSize), 4},
        {"IParameterChanges::addParameterData", slotOf(&IParameterChanges::addParameterData), 5},
        {"IParamValueQueue::addPoint", slotOf(&IParamValueQueue::addPoint), 6},
        {"IEventList::addEvent", slotOf(&IEventList::addEvent), 5},
        {"IHostApplication::createInstance", slotOf(&IHostApplication::createInstance), 4},
        {"IPlugInterfaceSupport::isPlugInterfaceSupported",
         slotOf(&IPlugInterfaceSupport::isPlugInterfaceSupported), 3},
        {"IPlugView::onKeyUp", slotOf(&IPlugView::onKeyUp), 8},
        {"IPlugView::setFrame", slotOf(&IPlugView::setFrame), 12},
        {"IPlugView::checkSizeConstraint", slotOf(&IPlugView::checkSizeConstraint), 14},
        {"IPlugFrame::resizeView", slotOf(&IPlugFrame::resizeView), 3},
        {"IPlugViewContentScaleSupport::set", slotOf(&IPlugViewContentScaleSupport::setContentScaleFactor),
         3},
        {"IRunLoop::unregisterTimer", slotOf(&Linux::IRunLoop::unregisterTimer), 6},
        {"IEventHandler::onFDIsSet", slotOf(&Linux::IEventHandler::onFDIsSet), 3},
        {"ITimerHandler::onTimer", slotOf(&Linux::ITimerHandler::onTimer), 3},
    };
    for (const SlotCase& c : cases) {
        // The name is printed because the slot numbers alone would not tell which row failed.
        EXPECT_EQ(c.slot, c.expected) << c.name;
    }
}

TEST(ResultCodeTest, ValuesOfThisPlatform) {
    EXPECT_EQ(kResultOk, kResultTrue);
    EXPECT_EQ(kResultFalse, 1);
    if constexpr (!kComUidLayout) {
        // Both arrays are paired by index, so a new code has to go into each at the same place and
        // the loop bound has to grow with them.
        const tresult expected[] = {-1, 2, 3, 4, 5, 6};
        const tresult actual[] = {kNoInterface,   kInvalidArgument, kNotImplemented,
                                  kInternalError, kNotInitialized,  kOutOfMemory};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(actual[i], expected[i]);
        }
    } else {
        // These are COM's E_NOINTERFACE and, below, E_INVALIDARG. Their top bit is set, which
        // makes them negative as signed 32-bit numbers, hence the cast before comparing with an
        // unsigned literal.
        EXPECT_EQ(static_cast<uint32>(kNoInterface), 0x80004002u);
        EXPECT_EQ(static_cast<uint32>(kInvalidArgument), 0x80070057u);
    }
}

} // namespace
} // namespace vst3
