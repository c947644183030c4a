// The VST 3 preset file reader and writer of the host kit, against the format's layout: a 48-byte
// header ('VST3', version 1, 32 class characters, the list offset at byte 40), the 'Comp' chunk with no
// length prefix, the 'Info' XML chunk, and the chunk list at the end; little-endian throughout.

#include "tools/hostkit/VstPresetFile.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cindermill::hostkit {
namespace {

// Checks the preset writer byte by byte at fixed positions, then the reader against that output,
// against a file assembled by hand in another chunk order, and against damaged and shortened
// copies. Little and Text decode fields independently of the code under test, so a mistake shared
// by its reader and writer would still show. Most tests build their file with MakeVstPreset from
// the 48 bytes of State48 and tell ReadVstPreset to expect that size. A refusal has to come with
// an error text.
constexpr const char* kClass = "F2AEE70D00DE4F4E4B72656C31563369";

// Reads count bytes, lowest first, for the 4-byte and 8-byte fields alike: 30 00 00 00 gives 48.
// The cast comes before the shift because a byte would otherwise be shifted as an int, too narrow
// for the upper half of an offset.
uint64_t Little(const std::vector<uint8_t>& bytes, std::size_t at, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value |= static_cast<uint64_t>(bytes.at(at + static_cast<std::size_t>(i))) << (8 * i);
    }
    return value;
}

// The range must lie inside bytes: unlike at() in Little, the pointer arithmetic checks nothing.
std::string Text(const std::vector<uint8_t>& bytes, std::size_t at, std::size_t count) {
    return {reinterpret_cast<const char*>(bytes.data()) + at, count};
}

// Multiplying by 7 and keeping the low byte gives 48 different values, none of them zero (1, 8, 15
// and so on; 253 at index 36, then 4), so a shifted, swapped or missing byte cannot go unnoticed.
std::vector<uint8_t> State48() {
    std::vector<uint8_t> state(48);
    for (std::size_t i = 0; i < state.size(); ++i) {
        state[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    return state;
}

TEST(VstPresetFileTest, WritesTheLayoutOfTheFormat) {
    const std::vector<uint8_t> state = State48();
    const std::vector<uint8_t> file =
        MakeVstPreset(kClass, state, {"Cindermill", "Fx|Distortion", "A & <B>"});
    ASSERT_GE(file.size(), 144u);
    // Everything but the XML has a fixed size, so the XML length follows from the file size and
    // the test need not know the exact text.
    const std::size_t xmlSize = file.size() - 144; // header 48, Comp 48, list 8 + 2 x 20
    EXPECT_EQ(Text(file, 0, 4), "VST3");
    EXPECT_EQ(Little(file, 4, 4), 1u);
    EXPECT_EQ(Text(file, 8, 32), kClass);
    const uint64_t list = Little(file, 40, 8);
    // The XML starts at 96, right after the 48 bytes of header and 48 of state, and the list
    // follows it without a gap.
    EXPECT_EQ(list, 96 + xmlSize);
    EXPECT_TRUE(std::equal(state.begin(), state.end(), file.begin() + 48)) << "Comp holds the state at 48";
    EXPECT_EQ(Text(file, list, 4), "List");
    EXPECT_EQ(Little(file, list + 4, 4), 2u);
    EXPECT_EQ(Text(file, list + 8, 4), "Comp");
    EXPECT_EQ(Little(file, list + 12, 8), 48u);
    EXPECT_EQ(Little(file, list + 20, 8), 48u);
    EXPECT_EQ(Text(file, list + 28, 4), "Info");
    EXPECT_EQ(Little(file, list + 32, 8), 96u);
    EXPECT_EQ(Little(file, list + 40, 8), xmlSize);
    EXPECT_EQ(list + 48, file.size()) << "the list ends the file";
    const std::string xml = Text(file, 96, xmlSize);
    EXPECT_TRUE(xml.starts_with("<?xml")) << xml;
    EXPECT_NE(xml.find("<Attr id=\"MediaType\" value=\"VstPreset\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Attr id=\"PlugInName\" value=\"Cindermill\""), std::string::npos) << xml;
    // Markup characters in the name are stored as entities; the read below must turn them back
    // into A & <B>.
    EXPECT_NE(xml.find("<Attr id=\"Name\" value=\"A &amp; &lt;B&gt;\""), std::string::npos) << xml;

    VstPreset preset;
    std::string error;
    // The file holds the class in capitals and is asked for in small letters, so the comparison
    // must ignore case.
    ASSERT_TRUE(ReadVstPreset(file, "f2aee70d00de4f4e4b72656c31563369", 48, preset, error)) << error;
    EXPECT_EQ(preset.componentState, state);
    EXPECT_EQ(preset.name, "A & <B>");
    EXPECT_EQ(preset.chunks.size(), 2u);
}

// A file in the layout the format's own writer gives with an empty controller chunk ('Cont' of size 0
// sharing its offset with 'Info') and the chunks listed in another order is read alike.
TEST(VstPresetFileTest, ReadsOtherWritersLayouts) {
    const std::vector<uint8_t> state = State48();
    const std::string xml = "<MetaInfo><Attr id=\"Name\" value=\"x\"/></MetaInfo>";
    std::vector<uint8_t> file(kVstPresetHeaderSize, 0);
    std::memcpy(file.data(), "VST3", 4);
    // The version is a 4-byte little-endian number; the other three bytes are already zero.
    file[4] = 1;
    std::memcpy(file.data() + 8, kClass, 32);
    file.insert(file.end(), state.begin(), state.end());
    file.insert(file.end(), xml.begin(), xml.end());
    const uint64_t list = file.size();
    // The list offset can be filled in only now, since it is the size of the header, state and XML
    // together.
    for (int i = 0; i < 8; ++i) {
        file[40 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(list >> (8 * i));
    }
    const auto put = [&file](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            file.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    };
    file.insert(file.end(), {'L', 'i', 's', 't'});
    put(3, 4);
    // 'Comp' comes last here although its bytes come first in the file, so the reader has to go by
    // name and not by position. 'Cont' and 'Info' both start at 96, but a chunk of no bytes
    // overlaps nothing.
    for (const auto& [id, offset, size] :
         {std::tuple{"Info", 96u, xml.size()}, std::tuple{"Cont", 96u, std::size_t{0}},
          std::tuple{"Comp", 48u, std::size_t{48}}}) {
        // Takes the four characters of the name without the terminating zero, which would shift
        // every field after it.
        file.insert(file.end(), id, id + 4);
        put(offset, 8);
        put(size, 8);
    }
    VstPreset preset;
    std::string error;
    ASSERT_TRUE(ReadVstPreset(file, kClass, 48, preset, error)) << error;
    EXPECT_EQ(preset.componentState, state);
    EXPECT_EQ(preset.name, "x");
}

// One way to damage a good file: bytes replace what stands at the position at, and message is the
// part of the error that shows the intended check refused it.
struct MalformedCase {
    const char* name;
    std::size_t at; // byte to overwrite (or the size to cut to, for kCut)
    std::vector<uint8_t> bytes;
    const char* message;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class VstPresetMalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(VstPresetMalformedTest, IsRefusedWithAReason) {
    const MalformedCase& c = GetParam();
    std::vector<uint8_t> file = MakeVstPreset(kClass, State48(), {"Cindermill", "", "n"});
    const uint64_t list = Little(file, 40, 8);
    // The list moves with the length of the XML, so its fields are given relative to it: 1012
    // means list + 12, the lowest byte of the 'Comp' offset, and 1020 the lowest byte of its size.
    // Smaller numbers are positions from the start of the file, such as 40 for the list offset.
    const std::size_t at = c.at >= 1000 ? static_cast<std::size_t>(list) + c.at - 1000 : c.at;
    // Overwrites in place, so the file keeps its length and the bytes around the patch stay good.
    // One byte can be enough: 3 at 1004 makes the list claim three entries, 8 + 3 x 20 = 68 bytes,
    // where 48 are left.
    std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    VstPreset preset;
    std::string error;
    EXPECT_FALSE(ReadVstPreset(file, kClass, 48, preset, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // A refused file must not leave part of a state behind for the caller to use.
    EXPECT_TRUE(preset.componentState.empty());
}

// Positions of 1000 and more are relative to the chunk list.
INSTANTIATE_TEST_SUITE_P(
    Cases, VstPresetMalformedTest,
    testing::Values(MalformedCase{"NoMagic", 0, {'V', 'S', 'T', '2'}, "not a VST 3 preset"},
                    MalformedCase{"ForeignClass", 8, {'0', '0'}, "for another plug-in"},
                    MalformedCase{"ClassNotHex", 8, {'Z'}, "not 32 hexadecimal"},
                    MalformedCase{"ListBeyondTheFile", 41, {0x10}, "chunk list is missing or truncated"},
                    MalformedCase{"ListInTheHeader", 40, {8, 0}, "chunk list is missing or truncated"},
                    MalformedCase{"NoListThere", 1000, {'L', 'I', 'S', 'T'}, "no chunk list at byte"},
                    MalformedCase{"MoreEntriesThanTheFileHolds", 1004, {3}, "chunk list is truncated"},
                    MalformedCase{"NegativeCount", 1007, {0x80}, "claims"},
                    MalformedCase{"ChunkBeyondTheList", 1013, {0xF0}, "lies outside the file"},
                    MalformedCase{"ChunkSizeOverflows", 1019, {0xFF}, "lies outside the file"},
                    MalformedCase{"NoComponentChunk", 1008, {'C', 'o', 'm', 'q'}, "no component state"},
                    MalformedCase{"WrongStateSize", 1020, {47}, "has 47 bytes; this effect's state has 48"},
                    MalformedCase{
                        "EmptyComponentChunk", 1020, {0}, "component state ('Comp' chunk) is empty"},
                    MalformedCase{"ComponentInsideInfo", 1012, {100}, "chunks 'Comp' and 'Info' overlap"},
                    MalformedCase{"ControllerOnTheComponentsBytes",
                                  1028,
                                  {'C', 'o', 'n', 't', 48, 0, 0, 0, 0, 0, 0, 0, 48},
                                  "chunks 'Comp' and 'Cont' overlap (bytes 48 to 95)"}),
    [](const testing::TestParamInfo<MalformedCase>& param) { return std::string(param.param.name); });

// A file cut short anywhere is refused, and nothing is read past the end of what is there.
TEST(VstPresetFileTest, EveryTruncationIsRefused) {
    const std::vector<uint8_t> file = MakeVstPreset(kClass, State48(), {"Cindermill", "Fx|Distortion", "n"});
    // Stops one byte short of the whole file. As the list ends the file, even the longest cut
    // lacks the last byte of the 'Info' entry's size.
    for (std::size_t size = 0; size < file.size(); ++size) {
        // Each cut is a vector of its own with just size elements, so a read past the end leaves
        // its bounds and does not quietly find the rest of the file.
        const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        VstPreset preset;
        std::string error;
        EXPECT_FALSE(ReadVstPreset(cut, kClass, 48, preset, error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

// With any state size allowed (as the render tool reads a preset of any module), an empty state is
// still no state.
TEST(VstPresetFileTest, AnEmptyStateIsRefusedWhateverTheSizeExpected) {
    const std::vector<uint8_t> file = MakeVstPreset(kClass, {}, {"Cindermill", "", "n"});
    VstPreset preset;
    std::string error;
    // The 0 lets any state size through, so the refusal must come from the check for an empty
    // chunk and not from a size that differs.
    EXPECT_FALSE(ReadVstPreset(file, kClass, 0, preset, error));
    EXPECT_NE(error.find("is empty"), std::string::npos) << error;
}

TEST(VstPresetFileTest, FolderNamesLoseTheCharactersFoldersCannotHold) {
    EXPECT_EQ(PresetFolderName("Marrowline"), "Marrowline");
    // Each of the eight characters becomes one underscore, so the length stays the same.
    EXPECT_EQ(PresetFolderName("a\\b*c?d/e:f<g>h|i"), "a_b_c_d_e_f_g_h_i");
    // Each word is written as eight capital hexadecimal digits, highest first. The second word
    // shows that leading zeros are kept: without them the text would have 30 digits instead of 32.
    const uint32_t words[4] = {0xF2AEE70D, 0x00DE4F4E, 0x4B72656C, 0x31563369};
    EXPECT_EQ(ClassIdText(words), kClass);
}

} // namespace
} // namespace cindermill::hostkit
