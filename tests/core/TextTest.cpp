/*
 * Checks reading a leading integer from text: what is found, its value and where reading stops.
 */
#include "core/IText.h"

#include <climits>
#include <gtest/gtest.h>

namespace cindermill {
namespace {

TEST(TextTest, ReadLeadingIntReadsLikePercentDAndSaturates) {
    // In " \t-12x" two blanks, a sign and two digits end at 5. Digits beyond the 32-bit range are
    // still consumed, and a failure leaves both position and value untouched.
    const struct {
        const char* text;
        bool found;
        int32_t value;
        std::size_t end;
    } cases[] = {
        {" \t-12x", true, -12, 5},
        {"+7-", true, 7, 2},
        {"99999999999", true, INT_MAX, 11},
        {"-99999999999", true, INT_MIN, 12},
        {"-2147483648", true, INT_MIN, 11},
        {"", false, 42, 0},
        {"+-5", false, 42, 0},
        {"  x1", false, 42, 0},
    };
    for (const auto& c : cases) {
        std::size_t position = 0;
        int32_t value = 42;
        EXPECT_EQ(ReadLeadingInt(c.text, position, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(position, c.end) << c.text;
    }
}

} // namespace
} // namespace cindermill
