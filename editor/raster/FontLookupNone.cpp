// Built without a system font lookup: every font uses the face embedded in the module.
#include "editor/raster/FontLookup.h"

namespace cindermill::raster {

bool FindSystemFont(const std::string& /*family*/, bool /*bold*/, bool /*italic*/, FontFile& /*out*/) {
    return false;
}

} // namespace cindermill::raster
