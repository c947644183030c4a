// Stops the build when the identity header and the build's project version disagree.
#include "effect/CindermillIdentity.h"

static_assert(
    cindermill::identity::kVersionMajor == CINDERMILL_PROJECT_VERSION_MAJOR &&
        cindermill::identity::kVersionMinor == CINDERMILL_PROJECT_VERSION_MINOR &&
        cindermill::identity::kVersionThird == CINDERMILL_PROJECT_VERSION_PATCH,
    "the version in effect/CindermillIdentity.h differs from the project version in CMakeLists.txt");
