/*
 * Checks how a host's name is mapped to a numeric kind and how an effect stores the result.
 */
#include "TestEffect.h"
#include "core/IHostIdentity.h"

#include <gtest/gtest.h>

namespace cindermill::test {
namespace {

TEST(HostIdentityTest, MatchTable) {
    // Matching ignores case and finds a name anywhere in the text, so "Olive" matches through
    // "live". A space breaks the match: "Pro Tools" gives 0, "ProTools" gives 2.
    const struct {
        const char* name;
        int kind;
    } cases[] = {
        {"Cubase 10.5", 3},
        {"REAPER", 1},
        {"Ableton Live 11", 9},
        {"Nuendo with cubase", 3},
        {"My Olive Host", 9},
        {"Pro Tools", 0},
        {"ProTools", 2},
        {"", 0},
        {"VST3PluginTestHost", 27},
        {"Studio One PreSonus", 26},
        {"Ardour 8", 28},
        {"TwistedWave", 29},
        {"Digital Performer", 23},
        {"GarageBand", 22},
        {"unknown daw", 0},
        {"\xC4ubase", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IdentifyHost(c.name), c.kind) << c.name;
    }
}

TEST(HostIdentityTest, StoredOnThePlugIn) {
    HostlessEffect effect(MakeConfig());
    EXPECT_EQ(effect.GetHostKind(), kHostUnknown);
    effect.SetHostVersion(7);
    effect.SetHostFromName("REAPER64");
    EXPECT_EQ(effect.GetHostKind(), 1);
    // Setting the host by name clears the version 7 stored before.
    EXPECT_EQ(effect.GetHostVersion(), 0);
}

} // namespace
} // namespace cindermill::test
