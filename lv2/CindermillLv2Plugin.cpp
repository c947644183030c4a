// The object of the LV2 plug-in library: the effect in a core, without an editor.
#include "effect/Cindermill.h"
#include "lv2/IEffectLV2.h"
#include "lv2/ILv2Module.h"

namespace cindermill {

namespace {

std::unique_ptr<IEffectBase> MakeCore(IEffectHost& host) {
    return CreateCindermill(host);
}

// What the effect's meters measured in the last block, for the level outputs.
void ReadLevels(IEffectBase& core, ILv2Levels& levels) {
    dsp::LevelPublication::Side sides[ILv2Levels::kSides];
    static_cast<Cindermill&>(*core.GetEffect()).Levels().Read(sides[0], sides[1]);
    for (int side = 0; side < ILv2Levels::kSides; ++side) {
        for (int c = 0; c < ILv2Levels::kChannels; ++c) {
            levels.peak[side][c] = sides[side].peak[c];
            levels.rms[side][c] = sides[side].rms[c];
        }
        levels.clipped[side] = sides[side].clipped;
    }
}

} // namespace

std::unique_ptr<IEffectLV2> CreateLv2Effect() {
    try {
        return std::make_unique<IEffectLV2>(&MakeCore, &ReadLevels);
    } catch (...) {
        return nullptr;
    }
}

} // namespace cindermill
