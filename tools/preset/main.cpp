// cindermill-preset: converts Cindermill presets between VST 3 preset files, states and preset text.

#include "effect/CindermillIdentity.h"
#include "tools/preset/PresetCommand.h"

int main(int argc, char** argv) {
    using namespace cindermill::preset;
    const cindermill::hostkit::ToolFront tool{"cindermill-preset", kPresetUsage,
                                              cindermill::identity::kVersionText.text};
    return cindermill::hostkit::RunTool(tool, argc, argv, ParsePresetCommandLine, PresetUsage, RunPreset);
}
