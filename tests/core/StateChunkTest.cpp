/*
 * Pins down the byte layout and position handling of a state chunk. Values are appended back to
 * back; a read takes a byte position and returns the one after the value, or -1 on failure, so
 * reads can be chained.
 */
#include "core/IStateChunk.h"

#include <gtest/gtest.h>
#include <vector>

namespace cindermill {
namespace {

TEST(StateChunkTest, AppendsLittleEndian) {
    IStateChunk chunk;
    ASSERT_TRUE(chunk.AppendInt32(10003));
    ASSERT_TRUE(chunk.AppendDouble(1.0));
    ASSERT_TRUE(chunk.AppendInt32(-2));
    // 10003 is 0x2713, stored as 13 27 00 00; 1.0 ends in F0 3F, and -2 is FE FF FF FF. No padding
    // aligns the double.
    const std::vector<uint8_t> expected = {0x13, 0x27, 0,    0,    0,    0,    0,    0,
                                           0,    0,    0xF0, 0x3F, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(chunk.Bytes().begin(), chunk.Bytes().end()), expected);
}

TEST(StateChunkTest, ReadsAdvanceAndFailWithoutTouchingTheValue) {
    IStateChunk chunk;
    chunk.AppendInt32(7);
    chunk.AppendDouble(-2.5);

    int32_t i = 0;
    double d = 0.0;
    int position = chunk.ReadInt32(i, 0);
    EXPECT_EQ(i, 7);
    position = chunk.ReadDouble(d, position);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(position, 12);

    // The chunk holds 12 bytes, so an int32 at 9 or a double at 5 would end at 13; 2147483647 + 4
    // does not even fit an int.
    const struct {
        int position;
        bool asDouble;
    } failing[] = {{12, false}, {9, false}, {5, true},          {-1, false},
                   {-1, true},  {-8, true}, {2147483647, false}};
    for (const auto& c : failing) {
        int32_t intValue = 99;
        double doubleValue = 99.0;
        const int result =
            c.asDouble ? chunk.ReadDouble(doubleValue, c.position) : chunk.ReadInt32(intValue, c.position);
        EXPECT_EQ(result, -1) << c.position;
        EXPECT_EQ(intValue, 99);
        EXPECT_EQ(doubleValue, 99.0);
    }
    // A value that ends exactly at the end is readable.
    EXPECT_EQ(chunk.ReadInt32(i, 8), 12);
}

TEST(StateChunkTest, ClearKeepsReservedStorage) {
    IStateChunk chunk;
    // Five doubles take 40 of these 44 bytes, so the appends need no growth.
    ASSERT_TRUE(chunk.Reserve(44));
    const std::size_t capacity = chunk.Capacity();
    for (int i = 0; i < 5; ++i) {
        chunk.AppendDouble(i);
    }
    chunk.Clear();
    EXPECT_EQ(chunk.Size(), 0);
    EXPECT_EQ(chunk.Capacity(), capacity);
}

} // namespace
} // namespace cindermill
