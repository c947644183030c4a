# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (the posix thread variant, which
# provides std::thread and std::mutex). Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triplet x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${_triplet}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${_triplet}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_triplet}-windres REQUIRED)
find_program(CMAKE_AR NAMES ${_triplet}-gcc-ar-posix ${_triplet}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${_triplet}-gcc-ranlib-posix ${_triplet}-ranlib REQUIRED)

# Headers and libraries come from the cross root (and the cross-built dependencies added to this
# list by the build); programs from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only: the binaries import nothing but Windows system libraries.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# The C and C++ runtimes (libgcc, libstdc++, winpthread) are linked in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
