#include "TestEffect.h"
#include "core/IPresetTextReader.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace cindermill::test {
namespace {

std::string WriteAndRead(const IEffectBase& effect, const std::string& presetName = "preset") {
    // One file per test and process: the test cases run in parallel processes.
    const std::string path = ::testing::TempDir() +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                             std::to_string(::getpid()) + "_Preset.txt";
    EXPECT_TRUE(effect.WritePresetText(path.c_str(), kEnumNames, presetName));
    // A text file with the system's line breaks, read back as text.
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    file.close();
    std::remove(path.c_str());
    return text.str();
}

std::vector<double> Parse(const IEffectBase& effect, std::string_view text) {
    IPresetTextReader reader(effect, kEnumNames);
    reader.ParsePresetText(text);
    return {reader.Values().begin(), reader.Values().end()};
}

TEST(PresetTextTest, WritesOneLineAtDefaults) {
    TestEffect effect;
    EXPECT_EQ(WriteAndRead(effect),
              "  MakePresetFromNamedParams(\"preset\",5,  kInGain, 0.000000,  kOutGain, "
              "0.000000,  kSaturation, 0.000000,  kBypass, false,  kPresetSat, 0);\n");
}

TEST(PresetTextTest, WrittenTextParsesBackToTheSameSettings) {
    TestEffect effect;
    effect.SetValues({-3.25, 7.5, 33.125, 1.0, 2.0});
    const std::string text = WriteAndRead(effect);
    EXPECT_NE(text.find("kBypass, true,"), std::string::npos);

    TestEffect target;
    IPresetTextReader reader(target, kEnumNames);
    reader.ParsePresetText(text);
    EXPECT_EQ(reader.RecognizedCount(), 5);
    target.changed.clear();
    target.ApplyPresetTextValues(reader.Values());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(target.GetParam(i)->Value(), effect.GetParam(i)->Value()) << i;
    }
    EXPECT_TRUE(target.changed.empty()); // the loader does not run the parameter hooks
}

// A host may run with a locale whose decimal separator is a comma; the text must not follow it.
TEST(PresetTextTest, NumbersAreWrittenWithAPointInAnyLocale) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* commaLocale = nullptr;
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "German_Germany.1252"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            commaLocale = name;
            break;
        }
    }
    if (commaLocale == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    TestEffect effect;
    effect.SetValues({-3.25, 0.0, 0.0, 0.0, 0.0});
    const std::string text = WriteAndRead(effect);
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_NE(text.find("kInGain, -3.250000,"), std::string::npos) << commaLocale;
}

TEST(PresetTextTest, UnwritablePathFails) {
    TestEffect effect;
    EXPECT_FALSE(effect.WritePresetText("/nonexistent-folder/x/Cindermill_Preset.txt", kEnumNames, "preset"));
    EXPECT_FALSE(effect.WritePresetText(nullptr, kEnumNames, "preset"));
    EXPECT_FALSE(effect.WritePresetText("/tmp/never.txt", std::span(kEnumNames).first(4), "preset"));
}

TEST(PresetTextTest, ReaderRules) {
    TestEffect effect;
    const struct {
        const char* what;
        std::string text;
        std::vector<double> values; // the first values of the row; the rest are 0
    } cases[] = {
        {"bypass true before another pair", "kBypass, true,  kPresetSat, 2);", {1, 2}},
        {"bypass true as the last pair", "x,5,  kBypass, true);", {0}},
        {"values by position, read by the named kind",
         "kPresetSat, 2.7, kInGain, 2.7, kBypass, on",
         {2, 2.7, 0}},
        {"crlf pairs vanish", "\r\nkIn\r\nGain, 3.5\r\n, kOut Gain;, -1e1;;", {3.5, -10}},
        {"line feed alone blocks the name", "\nkInGain, 3, kOutGain, 4", {4}},
        {"a name as the last token gets 0", "kOutGain, 4, kSaturation", {4, 0}},
        {"leading numbers", "kPresetSat, -12abc, kInGain, .5e1x, kOutGain, +7", {-12, 5, 7}},
        {"no number", "kPresetSat, abc, kInGain, ", {0, 0}},
        {"full row ignores later pairs",
         "kInGain,1,kInGain,2,kInGain,3,kInGain,4,kInGain,5,kInGain,6,kInGain,7",
         {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        std::vector<double> expected(6, 0.0);
        std::copy(c.values.begin(), c.values.end(), expected.begin());
        EXPECT_EQ(Parse(effect, c.text), expected) << c.what;
    }
}

TEST(PresetTextTest, ReaderSurvivesHostileText) {
    HostlessEffect effect(MakeConfig());
    effect.SetDeclaredParameterCount(5);
    effect.GetParam(kInGain)->DefineDouble("In Gain", 3.0, -24.0, 24.0, 0.01, "dB");
    effect.GetParam(kPresetSat)->DefineInt("Saturation Mode", 1, 0, 3);

    std::string binary(4096, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) {
        binary[i] = static_cast<char>(i * 131 + 7);
    }
    const std::string huge = std::string(1 << 20, 'k') + ", kInGain, 1" + std::string(1 << 20, ',');
    const std::string nonFinite = "kInGain, nan, kOutGain, inf, kSaturation, 1e999, kPresetSat, 99999999999";
    const std::string texts[] = {"", ",", ",,,,", binary, huge, nonFinite, std::string("kInGain\0, 4", 11)};
    for (const std::string& text : texts) {
        // An exact-size copy without a terminator: reading past it would be caught by the sanitizer.
        auto copy = std::make_unique<char[]>(text.size() + 1);
        std::copy(text.begin(), text.end(), copy.get());
        const auto values = Parse(effect, std::string_view(copy.get(), text.size()));
        ASSERT_EQ(values.size(), 6u);
        for (double v : values) {
            EXPECT_TRUE(std::isfinite(v));
        }
    }
    // Non-finite numbers become the default of the parameter their position applies to.
    const auto values = Parse(effect, nonFinite);
    EXPECT_EQ(values[0], 3.0);
    EXPECT_EQ(values[1], 0.0);
    EXPECT_EQ(values[3], 2147483647.0);
    // The view ends the text, whatever follows it in memory.
    EXPECT_EQ(Parse(effect, std::string_view("kInGain, 12345").substr(0, 10))[0], 1.0);
}

TEST(PresetTextTest, AppliedValuesAreClampedAndNeverNonFinite) {
    TestEffect effect;
    effect.editor->calls.clear();
    const double values[] = {std::nan(""), 100.0, -5.0, 0.25, 2.0, 42.0};
    effect.ApplyPresetTextValues(values);
    EXPECT_EQ(effect.GetParam(kInGain)->Value(), 0.0);
    EXPECT_EQ(effect.GetParam(kOutGain)->Value(), 24.0);
    EXPECT_EQ(effect.GetParam(kSaturation)->Value(), 0.0);
    EXPECT_EQ(effect.GetParam(kPresetSat)->Value(), 2.0);
    ASSERT_EQ(effect.editor->calls.size(), 5u);
    EXPECT_EQ(effect.editor->calls[1].value, 24.0);
    EXPECT_FALSE(effect.editor->calls[1].isNormalized);
}

} // namespace
} // namespace cindermill::test
