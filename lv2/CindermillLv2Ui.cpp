// The object of the LV2 UI library: the effect's parameters and its editor over them, without the engine
// (only the parameter definitions of the effect are linked, not the effect).
#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"
#include "effect/CindermillIdentity.h"
#include "lv2/ILv2Module.h"
#include "lv2/ILv2UiModel.h"

#include <array>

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
        model->AttachEditor(BuildCindermillEditor(*model));
        return model;
    } catch (...) {
        return nullptr;
    }
}

} // namespace cindermill
