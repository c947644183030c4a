// Build-time check of the identifier byte layout: every interface identifier of this layer must
// produce, on this platform, the 16 bytes that hosts hold for it (Windows uses the COM layout, the
// other systems store each word most significant byte first); the images are (other systems,
// Windows). A wrong layout fails the build here instead of making every queryInterface of a host fail.
#include "vst3/sdk/UidImage.h"
#include "vst3/sdk/Vst3.h"

namespace vst3 {

// The bytes of each image are written in memory order. In this identifier the words that Windows
// reorders are all zero, so both images are equal, and this line alone cannot tell the two layouts
// apart.
static_assert(HasUidImages(FUnknown::iid, "00 00 00 00 00 00 00 00 C0 00 00 00 00 00 00 46",
                           "00 00 00 00 00 00 00 00 C0 00 00 00 00 00 00 46"));
// Worked example of the reordering: the first word, 22 88 8D DB, is reversed as a whole to DB 8D
// 88 22. The second, 15 6E 45 AE, is two halves swapped separately, giving 6E 15 AE 45. The last
// eight bytes are the same in both images.
static_assert(HasUidImages(IPluginBase::iid, "22 88 8D DB 15 6E 45 AE 83 58 B3 48 08 19 06 25",
                           "DB 8D 88 22 6E 15 AE 45 83 58 B3 48 08 19 06 25"));
static_assert(HasUidImages(IPluginFactory::iid, "7A 4D 81 1C 52 11 4A 1F AE D9 D2 EE 0B 43 BF 9F",
                           "1C 81 4D 7A 11 52 1F 4A AE D9 D2 EE 0B 43 BF 9F"));
// The leading zero byte belongs to the image: 00 07 B6 50 becomes 50 B6 07 00 on Windows, so the
// zero moves to fourth place and must not be dropped from either text.
static_assert(HasUidImages(IPluginFactory2::iid, "00 07 B6 50 F2 4B 4C 0B A4 64 ED B9 F0 0B 2A BB",
                           "50 B6 07 00 4B F2 0B 4C A4 64 ED B9 F0 0B 2A BB"));
static_assert(HasUidImages(IPluginFactory3::iid, "45 55 A2 AB C1 23 4E 57 9B 12 29 10 36 87 89 31",
                           "AB A2 55 45 23 C1 57 4E 9B 12 29 10 36 87 89 31"));
static_assert(HasUidImages(IBStream::iid, "C3 BF 6E A2 30 99 47 52 9B 6B F9 90 1E E3 3E 9B",
                           "A2 6E BF C3 99 30 52 47 9B 6B F9 90 1E E3 3E 9B"));
static_assert(HasUidImages(ISizeableStream::iid, "04 F9 54 9E E0 2F 4E 6E 87 E8 6A 87 47 F4 E1 7F",
                           "9E 54 F9 04 2F E0 6E 4E 87 E8 6A 87 47 F4 E1 7F"));
// The images are written out apart from the words in PlugView.h, so a mistyped digit on either
// side stops the build. There the second word is 0xD06049EA: D0 60 49 EA on the other systems, and
// 60 D0 EA 49 on Windows.
static_assert(HasUidImages(IPlugView::iid, "5B C3 25 07 D0 60 49 EA A6 15 1B 52 2B 75 5B 29",
                           "07 25 C3 5B 60 D0 EA 49 A6 15 1B 52 2B 75 5B 29"));
static_assert(HasUidImages(IPlugFrame::iid, "36 7F AF 01 AF A9 46 93 8D 4D A2 A0 ED 08 82 A3",
                           "01 AF 7F 36 A9 AF 93 46 8D 4D A2 A0 ED 08 82 A3"));
static_assert(HasUidImages(IPlugViewContentScaleSupport::iid,
                           "65 ED 96 90 8A C4 45 25 8A AD EF 7A 72 EA 70 3F",
                           "90 96 ED 65 C4 8A 25 45 8A AD EF 7A 72 EA 70 3F"));
// No platform condition surrounds the Linux interfaces, so these three asserts are compiled on
// Windows and macOS as well, and their identifiers need a Windows image like the rest.
static_assert(HasUidImages(Linux::IRunLoop::iid, "18 C3 53 66 97 76 4F 1A 9C 5B 83 85 7A 87 13 89",
                           "66 53 C3 18 76 97 1A 4F 9C 5B 83 85 7A 87 13 89"));
static_assert(HasUidImages(Linux::IEventHandler::iid, "56 1E 65 C9 13 A0 49 6F 81 3A 2C 35 65 4D 79 83",
                           "C9 65 1E 56 A0 13 6F 49 81 3A 2C 35 65 4D 79 83"));
static_assert(HasUidImages(Linux::ITimerHandler::iid, "10 BD D9 4F 41 42 47 74 82 1F AD 8F EC A7 2C A9",
                           "4F D9 BD 10 42 41 74 47 82 1F AD 8F EC A7 2C A9"));
// The repeated byte 31 makes this image easy to misread. Reversing the whole first word gives 31
// FF 31 E8, whereas swapping its halves separately would give 31 E8 31 FF.
static_assert(HasUidImages(IComponent::iid, "E8 31 FF 31 F2 D5 43 01 92 8E BB EE 25 69 78 02",
                           "31 FF 31 E8 D5 F2 01 43 92 8E BB EE 25 69 78 02"));
static_assert(HasUidImages(IAudioProcessor::iid, "42 04 3F 99 B7 DA 45 3C A5 69 E7 9D 9A AE C3 3D",
                           "99 3F 04 42 DA B7 3C 45 A5 69 E7 9D 9A AE C3 3D"));
static_assert(HasUidImages(IProcessContextRequirements::iid,
                           "2A 65 43 03 EF 76 4E 3D 95 B5 FE 83 73 0E F6 D0",
                           "03 43 65 2A 76 EF 3D 4E 95 B5 FE 83 73 0E F6 D0"));
static_assert(HasUidImages(IEditController::iid, "DC D7 BB E3 77 42 44 8D A8 74 AA CC 97 9C 75 9E",
                           "E3 BB D7 DC 42 77 8D 44 A8 74 AA CC 97 9C 75 9E"));
static_assert(HasUidImages(IEditController2::iid, "7F 4E FE 59 F3 20 49 67 AC 27 A3 AE AF B6 30 38",
                           "59 FE 4E 7F 20 F3 67 49 AC 27 A3 AE AF B6 30 38"));
static_assert(HasUidImages(IComponentHandler::iid, "93 A0 BE A3 0B D0 45 DB 8E 89 0B 0C C1 E4 6A C6",
                           "A3 BE A0 93 D0 0B DB 45 8E 89 0B 0C C1 E4 6A C6"));
static_assert(HasUidImages(IComponentHandler2::iid, "F0 40 B4 B3 A3 60 45 EC AB CD C0 45 B4 D5 A2 CC",
                           "B3 B4 40 F0 60 A3 EC 45 AB CD C0 45 B4 D5 A2 CC"));
static_assert(HasUidImages(IComponentHandler3::iid, "69 F1 16 17 D2 6B 40 0D A4 B6 B9 64 7B 6E BB AB",
                           "17 16 F1 69 6B D2 0D 40 A4 B6 B9 64 7B 6E BB AB"));
static_assert(HasUidImages(IContextMenu::iid, "2E 93 C8 63 0C 9C 45 88 97 DB EC F5 AD 17 81 7D",
                           "63 C8 93 2E 9C 0C 88 45 97 DB EC F5 AD 17 81 7D"));
static_assert(HasUidImages(IContextMenuTarget::iid, "3C DF 2E 75 85 D3 41 44 BF 86 D3 6B D7 C4 89 4D",
                           "75 2E DF 3C D3 85 44 41 BF 86 D3 6B D7 C4 89 4D"));
static_assert(HasUidImages(IUnitInfo::iid, "3D 4B D6 B5 91 3A 4F D2 A8 86 E7 68 A5 EB 92 C1",
                           "B5 D6 4B 3D 3A 91 D2 4F A8 86 E7 68 A5 EB 92 C1"));
static_assert(HasUidImages(IUnitHandler::iid, "4B 51 47 F8 46 54 48 6B 8D AB 30 BA 16 3A 3C 56",
                           "F8 47 51 4B 54 46 6B 48 8D AB 30 BA 16 3A 3C 56"));
// The first half of the second word is 6E 6E and looks the same in either order, so in that word
// the swap shows just in the second half, where 40 26 becomes 26 40.
static_assert(HasUidImages(IConnectionPoint::iid, "70 A4 15 6F 6E 6E 40 26 98 91 48 BF AA 60 D8 D1",
                           "6F 15 A4 70 6E 6E 26 40 98 91 48 BF AA 60 D8 D1"));
static_assert(HasUidImages(IMessage::iid, "93 6F 03 3B C6 C0 47 DB BB 08 82 F8 13 C1 E6 13",
                           "3B 03 6F 93 C0 C6 DB 47 BB 08 82 F8 13 C1 E6 13"));
static_assert(HasUidImages(IAttributeList::iid, "1E 5F 0A EB CC 7F 45 33 A2 54 40 11 38 AD 5E E4",
                           "EB 0A 5F 1E 7F CC 33 45 A2 54 40 11 38 AD 5E E4"));
static_assert(HasUidImages(IParameterChanges::iid, "A4 77 96 63 0B B6 4A 56 B4 43 84 A8 46 6F EB 9D",
                           "63 96 77 A4 B6 0B 56 4A B4 43 84 A8 46 6F EB 9D"));
// The third and fourth words, 0x98C9D356 and 0x4686F9BA in ParameterChanges.h, appear most
// significant byte first in both images. A layout change that also reversed them on Windows would
// break this match.
static_assert(HasUidImages(IParamValueQueue::iid, "01 26 3A 18 ED 07 4F 6F 98 C9 D3 56 46 86 F9 BA",
                           "18 3A 26 01 07 ED 6F 4F 98 C9 D3 56 46 86 F9 BA"));
static_assert(HasUidImages(IEventList::iid, "3A 2C 42 14 34 63 49 FE B2 C4 F3 97 B9 69 5A 44",
                           "14 42 2C 3A 63 34 FE 49 B2 C4 F3 97 B9 69 5A 44"));
static_assert(HasUidImages(IHostApplication::iid, "58 E5 95 CC DB 2D 49 69 8B 6A AF 8C 36 A6 64 E5",
                           "CC 95 E5 58 2D DB 69 49 8B 6A AF 8C 36 A6 64 E5"));
// An interface added to this layer needs its own assert here, with the image for the other systems
// first and the Windows image second. Swapping the two arguments would go unnoticed just for an
// identifier whose first eight bytes read the same in both layouts, as with FUnknown.
static_assert(HasUidImages(IPlugInterfaceSupport::iid, "4F B5 8B 9E 9E AA 4E 0F AB 36 1C 1C CC B5 6F EA",
                           "9E 8B B5 4F AA 9E 0F 4E AB 36 1C 1C CC B5 6F EA"));

} // namespace vst3
