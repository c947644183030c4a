// The object of the LV2 UI library: the effect's parameters and its editor over them, without the engine
// (only the parameter definitions of the effect are linked, not the effect).
#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"
#include "effect/CindermillIdentity.h"
#include "lv2/ILv2Module.h"
#include "lv2/ILv2UiModel.h"

#include <array>
#include <memory>

namespace cindermill {

std::unique_ptr<ILv2UiModel> CreateLv2UiModel() {
    try {
        std::vector<std::unique_ptr<IParameter>> params;
        std::array<IParameter*, kNumCindermillParams> defined{};
        for (std::size_t i = 0; i < defined.size(); ++i) {
            params.push_back(std::make_unique<IParameter>());
            defined[i] = params.back().get();
        }
        DefineCindermillParameters(defined);
        auto model =
            std::make_unique<ILv2UiModel>(identity::kProductName, std::move(params), kNumCindermillParams);
        // The meters read what the plug-in's level outputs last reported.
        auto levels = std::make_shared<dsp::LevelPublication>();
        model->SetLevelSink([levels](const ILv2Levels& reported) {
            dsp::LevelPublication::Side sides[ILv2Levels::kSides];
            for (int side = 0; side < ILv2Levels::kSides; ++side) {
                for (int c = 0; c < ILv2Levels::kChannels; ++c) {
                    sides[side].peak[c] = reported.peak[side][c];
                    sides[side].rms[c] = reported.rms[side][c];
                }
                sides[side].clipped = reported.clipped[side];
            }
            levels->Set(sides[0], sides[1]);
            levels->SetChannels(reported.channels);
        });
        model->AttachEditor(BuildCindermillEditor(*model, *levels));
        return model;
    } catch (...) {
        return nullptr;
    }
}

} // namespace cindermill
