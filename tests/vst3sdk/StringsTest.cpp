// Widening, narrowing and cutting of texts, and the constant-string table.

#include "vst3/sdk/Strings.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace vst3 {
namespace {

TEST(StringsTest, CopiesAreCutToTheFieldAndZeroFilled) {
    const std::string longText(300, 'a');
    String128 field;
    // The filler makes it visible that the copy writes up to the last unit.
    std::fill(std::begin(field), std::end(field), u'#');
    widen(field, longText.c_str());
    EXPECT_EQ(std::u16string_view(field), std::u16string(127, u'a'));
    EXPECT_EQ(field[127], 0);

    std::fill(std::begin(field), std::end(field), u'#');
    widen(field, "ab");
    // The rest of the field has to be zero throughout, not just the unit after the text. A null
    // source, tested next, acts as an empty text.
    for (int i = 2; i < 128; ++i) {
        ASSERT_EQ(field[i], 0) << i;
    }
    widen(field, nullptr);
    EXPECT_EQ(field[0], 0);

    char8 narrowField[8];
    // The unit 0x0141 keeps its low byte 0x41, which is 'A'. Seven units fit in front of the
    // terminator.
    narrow(narrowField, u"Host\u00e9\u0141 long");
    EXPECT_STREQ(narrowField, "Host\xe9\x41 ") << "low byte of each unit, cut to 7";
    copyString(narrowField, "abcdefghij");
    EXPECT_STREQ(narrowField, "abcdefg");
    TChar wideField[4];
    copyString(wideField, u"wxyz");
    EXPECT_EQ(std::u16string_view(wideField), u"wxy");
    EXPECT_EQ(stringLength(u"four"), 4);
    EXPECT_EQ(stringLength(nullptr), 0);
}

TEST(StringsTest, BytesWidenToTheSameCodePoints) {
    String128 field;
    // Bytes above 0x7F must not be sign-extended: 0x80 becomes 0x0080, not 0xFF80.
    widen(field, "\xe9\x80\xff");
    EXPECT_EQ(std::u16string_view(field), u"\u00e9\u0080\u00ff");
}

TEST(StringsTest, Utf8Encoding) {
    // Covers sequences of one to four bytes; the last character is a surrogate pair in UTF-16 and
    // has to be joined first.
    EXPECT_EQ(toUtf8(u"A\u00e9\u20ac\U0001F600"), "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // An unpaired surrogate becomes U+FFFD, encoded as EF BF BD. The literal is split because the
    // letter b would otherwise continue the hex escape.
    EXPECT_EQ(toUtf8(lone), "a\xef\xbf\xbd"
                            "b");
    EXPECT_EQ(toUtf8(nullptr), "");
}

TEST(ConstStringTableTest, OneCopyPerAddress) {
    ConstStringTable& table = ConstStringTable::instance();
    // Static storage keeps the address, which is the table's key, valid and unshared for the whole
    // run.
    static const char kTitle[] = "In Gain";
    const char16* first = table.getString(kTitle);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::u16string_view(first), u"In Gain");
    EXPECT_EQ(table.getString(kTitle), first);

    // The table is keyed by address: a changed text at the same address keeps its first copy, and
    // the same text at another address gets its own copy.
    char changing[] = "Saturation";
    const char16* before = table.getString(changing);
    changing[0] = 'X';
    EXPECT_EQ(table.getString(changing), before);
    EXPECT_EQ(std::u16string_view(before), u"Saturation");
    char sameText[] = "In Gain";
    EXPECT_NE(table.getString(sameText), first);

    const std::string longText(300, 'z'); // converted whole; fields cut it when copied
    EXPECT_EQ(std::u16string_view(table.getString(longText.c_str())).size(), 300u);
    static const char kHigh[] = "\xb0";
    EXPECT_EQ(table.getString(kHigh)[0], u'\u00b0');
    EXPECT_EQ(table.getString(nullptr), nullptr);
}

TEST(ConstStringTableTest, ConcurrentRequestsAgree) {
    static const char kShared[] = "Out Gain";
    // Sized before the threads start, so the elements stay in place. Each thread writes its own
    // element and needs no lock for it.
    std::vector<const char16*> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&result] { result = ConstStringTable::instance().getString(kShared); });
    }
    // The results may be read only after the joins, which also keep the vector alive for as long
    // as the threads write to it.
    for (auto& thread : threads) {
        thread.join();
    }
    for (const char16* result : results) {
        EXPECT_EQ(result, results[0]);
    }
}

} // namespace
} // namespace vst3
