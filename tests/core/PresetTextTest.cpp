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
    IPresetTextReader reader(effect, effect.GetDeclaredParameterCount(), kEnumNames);
    reader.ParsePresetText(text);
    return {reader.Values().begin(), reader.Values().end()};
}

// The indexes of the parameters a text names.
std::vector<int> Named(const IEffectBase& effect, std::string_view text) {
    IPresetTextReader reader(effect, effect.GetDeclaredParameterCount(), kEnumNames);
    reader.ParsePresetText(text);
    std::vector<int> named;
    for (int i = 0; i < effect.GetDeclaredParameterCount(); ++i) {
        if (reader.IsNamed(i)) {
            named.push_back(i);
        }
    }
    return named;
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
    IPresetTextReader reader(target, target.GetDeclaredParameterCount(), kEnumNames);
    reader.ParsePresetText(text);
    EXPECT_EQ(reader.NamedCount(), 5);
    target.changed.clear();
    ASSERT_TRUE(target.ApplyPresetTextFromEditor(text, kEnumNames));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(target.GetParam(i)->Value(), effect.GetParam(i)->Value()) << i;
    }
    // Every changed parameter runs its hook and reaches the host as a whole gesture.
    EXPECT_EQ(target.changed, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(target.gestures, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(target.presetsRestored, 1);
}

// Any name comes back whole: quotes and backslashes are escaped, and what the name holds (a comma, an
// enumerator name) is no part of the pairs. Lines written before names were escaped read as before.
TEST(PresetTextTest, NamesReadBackWhole) {
    TestEffect effect;
    effect.SetValues({-3.25, 7.5, 33.125, 1.0, 2.0});
    for (const std::string_view name :
         {"A \"B\" C", "back\\slash", "ends in \\", "\"", "a, kInGain, 9", ""}) {
        const std::string text = effect.FormatPresetText(kEnumNames, name);
        EXPECT_EQ(ReadPresetTextName(text).name, std::string(name)) << text;
        EXPECT_FALSE(IsPresetTextCutShort(text)) << text;
        EXPECT_EQ(Parse(effect, text), (std::vector<double>{-3.25, 7.5, 33.125, 1.0, 2.0})) << text;
    }
    const struct {
        std::string_view text;
        std::string name;
    } older[] = {
        {"  MakePresetFromNamedParams(\"Warm\",5,  kInGain, 0.000000);", "Warm"},
        {"  MakePresetFromNamedParams(\"A\\B\",5,  kInGain, 0.000000);", "A\\B"},
        {"  MakePresetFromNamedParams(\"A\\\",5,  kInGain, 0.000000);", "A\\"},
        {"  MakePresetFromNamedParams(\"A \"B\" C\",5,  kInGain, 0.000000);", "A "},
    };
    for (const auto& c : older) {
        EXPECT_EQ(ReadPresetTextName(c.text).name, c.name) << c.text;
    }
    EXPECT_FALSE(ReadPresetTextName("kInGain, 3").found);
}

// Every cut of a written line that keeps its head is told from the whole line, wherever it falls (in
// a number, between pairs, in the closing ");"); blanks after the line are no cut.
TEST(PresetTextTest, ALineCutShortIsToldFromAWholeOne) {
    TestEffect effect;
    effect.SetValues({-3.25, 2.25, 33.125, 1.0, 2.0});
    const std::string line = effect.FormatPresetText(kEnumNames, "My \"best\"");
    const std::size_t head = line.find(kPresetTextHead);
    for (std::size_t size = head + kPresetTextHead.size(); size + 1 < line.size(); ++size) {
        EXPECT_TRUE(IsPresetTextCutShort(line.substr(0, size))) << line.substr(0, size);
    }
    for (const std::string& whole : {line, line.substr(0, line.size() - 1), line + "\r\n  "}) {
        EXPECT_FALSE(IsPresetTextCutShort(whole)) << whole;
    }
    for (const std::string_view other : {"kInGain, 3", "", "MakePresetFromNamedParams(\"x\",0);",
                                         "  MakePresetFromNamedParams(\"x\",1,  kInGain, -1.5);\n"}) {
        EXPECT_FALSE(IsPresetTextCutShort(other)) << other;
    }
    for (const std::string_view bad : {"MakePresetFromNamedParams(\"x\",2,  kInGain, 1);",
                                       "MakePresetFromNamedParams(\"x\",1,  kInGain, 1x);",
                                       "MakePresetFromNamedParams(\"x\",1,  kInGain, );",
                                       "MakePresetFromNamedParams(\"x\",1,  kInGain, 1;"}) {
        EXPECT_TRUE(IsPresetTextCutShort(bad)) << bad;
    }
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
#ifndef _WIN32
    // The file opens, but the text cannot be written: a full disk is a failed save.
    EXPECT_FALSE(effect.WritePresetText("/dev/full", kEnumNames, "preset"));
#endif
}

TEST(PresetTextTest, ReaderRules) {
    TestEffect effect;
    const struct {
        const char* what;
        std::string text;
        std::vector<double> values; // by parameter index
        std::vector<int> named;
    } cases[] = {
        {"bypass true before another pair", "kBypass, true,  kPresetSat, 2);", {0, 0, 0, 1, 2}, {3, 4}},
        {"bypass true as the last pair", "x,5,  kBypass, true);", {0, 0, 0, 0, 0}, {3}},
        {"values by name, read by the named kind",
         "kPresetSat, 2.7, kOutGain, 2.7, kInGain, -1.5, kBypass, on",
         {-1.5, 2.7, 0, 0, 2},
         {0, 1, 3, 4}},
        {"crlf pairs vanish", "\r\nkIn\r\nGain, 3.5\r\n, kOut Gain;, -1e1;;", {3.5, -10, 0, 0, 0}, {0, 1}},
        {"line feed alone blocks the name", "\nkInGain, 3, kOutGain, 4", {0, 4, 0, 0, 0}, {1}},
        {"a name as the last token gets 0", "kOutGain, 4, kSaturation", {0, 4, 0, 0, 0}, {1, 2}},
        {"leading numbers", "kPresetSat, -12abc, kInGain, .5e1x, kOutGain, +7", {5, 7, 0, 0, -12}, {0, 1, 4}},
        {"no number", "kPresetSat, abc, kInGain, ", {0, 0, 0, 0, 0}, {0, 4}},
        {"the last pair of a name counts", "kInGain,1,kInGain,2,kInGain,3", {3, 0, 0, 0, 0}, {0}},
        {"no name at all", "MakePresetFromNamedParams(\"preset\",5, 1, 2);", {0, 0, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(effect, c.text), c.values) << c.what;
        EXPECT_EQ(Named(effect, c.text), c.named) << c.what;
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
        ASSERT_EQ(values.size(), 5u);
        for (double v : values) {
            EXPECT_TRUE(std::isfinite(v));
        }
    }
    // Non-finite numbers become the default of the parameter they name.
    const auto values = Parse(effect, nonFinite);
    EXPECT_EQ(values[kInGain], 3.0);
    EXPECT_EQ(values[kOutGain], 0.0);
    EXPECT_EQ(values[kPresetSat], 2147483647.0);
    // The view ends the text, whatever follows it in memory.
    EXPECT_EQ(Parse(effect, std::string_view("kInGain, 12345").substr(0, 10))[0], 1.0);
}

TEST(PresetTextTest, LoadingAppliesNamedValuesAsUserEdits) {
    TestEffect effect;
    effect.SetValues({1.0, 2.0, 3.0, 0.0, 1.0});
    effect.changed.clear();
    effect.editor->calls.clear();
    // Out of order, out of range, a non-finite number, a value equal to the current one, Saturation and
    // Bypass not named at all.
    EXPECT_TRUE(effect.ApplyPresetTextFromEditor("kPresetSat, 1, kOutGain, 100.0, kInGain, nan", kEnumNames));
    EXPECT_EQ(effect.GetParam(kInGain)->Value(), 0.0); // the default
    EXPECT_EQ(effect.GetParam(kOutGain)->Value(), 24.0);
    EXPECT_EQ(effect.GetParam(kSaturation)->Value(), 3.0);
    EXPECT_EQ(effect.GetParam(kPresetSat)->Value(), 1.0);
    EXPECT_EQ(effect.changed, (std::vector<int>{kInGain, kOutGain}));
    EXPECT_EQ(effect.gestures, (std::vector<int>{kInGain, kOutGain}));
    ASSERT_EQ(effect.reported.size(), 2u);
    EXPECT_EQ(effect.reported[1].normalized, 1.0);
    EXPECT_EQ(effect.presetsRestored, 1);
    // The controls follow on the next UI tick, with normalised values.
    EXPECT_TRUE(effect.editor->calls.empty());
    effect.UpdateEditorControls();
    ASSERT_EQ(effect.editor->calls.size(), 2u);
    EXPECT_EQ(effect.editor->calls[1].paramIndex, kOutGain);
    EXPECT_EQ(effect.editor->calls[1].value, 1.0);
    EXPECT_TRUE(effect.editor->calls[1].isNormalized);

    // A text that names no parameter is refused and changes nothing.
    effect.changed.clear();
    for (const std::string_view text : {"", "hello, 3", "  MakePresetFromNamedParams(\"preset\",5);\n"}) {
        EXPECT_FALSE(effect.ApplyPresetTextFromEditor(text, kEnumNames)) << text;
    }
    EXPECT_TRUE(effect.changed.empty());
    EXPECT_EQ(effect.presetsRestored, 1);
    EXPECT_EQ(effect.GetParam(kOutGain)->Value(), 24.0);
}

} // namespace
} // namespace cindermill::test
