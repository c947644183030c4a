#pragma once
// Finding a font file of the system by family name (optional: without a lookup the embedded face serves).

#include <string>

namespace cindermill::raster {

struct FontFile {
    std::string path;
    int faceIndex = 0;
};

// The file of the system face whose family is exactly family (any case), in the weight and slant asked
// for as near as the system has them; false when the system has no face of that family or no lookup is
// built in.
bool FindSystemFont(const std::string& family, bool bold, bool italic, FontFile& out);

} // namespace cindermill::raster
