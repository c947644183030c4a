// cindermill-lv2-turtle FOLDER PLUGIN_BINARY UI_BINARY DATA_FILE PRESETS_FILE
// Writes the Turtle of the LV2 bundle into FOLDER from a plug-in object, at build time. UI_BINARY "-"
// leaves the UI out.
#include "lv2/ILv2Turtle.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace cindermill;
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s FOLDER PLUGIN_BINARY UI_BINARY DATA_FILE PRESETS_FILE\n", argv[0]);
        return 2;
    }
    std::unique_ptr<IEffectLV2> plugin = CreateLv2Effect();
    if (!plugin || !plugin->InstantiatePlugin(48000.0, nullptr, Lv2Identity().stateKey)) {
        std::fprintf(stderr, "cindermill-lv2-turtle: the plug-in could not be made\n");
        return 1;
    }
    const ILv2BundleFiles files{argv[2], std::string(argv[3]) == "-" ? std::string() : argv[3], argv[4],
                                argv[5]};
    std::string error;
    if (!WriteLv2Bundle(*plugin, Lv2Identity(), files, argv[1], error)) {
        std::fprintf(stderr, "cindermill-lv2-turtle: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
