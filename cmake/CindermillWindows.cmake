# The Windows cross build: the cross-built static libraries it links (libpng, FreeType; zlib from the
# cross root), the Windows link settings, and Wine as the runner of its test programs.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
    return()
endif()

# libpng and FreeType, built once from Debian's source packages and cached by what they depend on:
# the build script, the toolchain file and the compiler.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} --version OUTPUT_VARIABLE _compiler_version)
file(READ ${PROJECT_SOURCE_DIR}/tools/windows/build-dependencies.sh _deps_script)
file(READ ${CMAKE_TOOLCHAIN_FILE} _toolchain_text)
string(SHA256 _deps_key "${_compiler_version}${_deps_script}${_toolchain_text}")
string(SUBSTRING ${_deps_key} 0 12 _deps_key)
if(DEFINED ENV{XDG_CACHE_HOME})
    set(_cache_home $ENV{XDG_CACHE_HOME})
else()
    set(_cache_home $ENV{HOME}/.cache)
endif()
set(CINDERMILL_WINDOWS_DEPS_CACHE "${_cache_home}/cindermill" CACHE PATH
    "Folder that keeps the cross-built libraries of the Windows build between builds")
set(CINDERMILL_WINDOWS_DEPS "${CINDERMILL_WINDOWS_DEPS_CACHE}/mingw-w64-deps-${_deps_key}")
execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/windows/build-dependencies.sh ${CINDERMILL_WINDOWS_DEPS}
        ${CMAKE_TOOLCHAIN_FILE}
    RESULT_VARIABLE _deps_result)
if(NOT _deps_result EQUAL 0)
    message(FATAL_ERROR "building the Windows dependencies failed")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${CINDERMILL_WINDOWS_DEPS})
# Static archives only, never the import libraries of DLLs (set here: the platform files of CMake set
# their own list after the toolchain file has run).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_USE_STATIC_LIBS ON)
set(ENV{PKG_CONFIG_LIBDIR} "${CINDERMILL_WINDOWS_DEPS}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Windows headers without the min and max macros.
add_compile_definitions(NOMINMAX)

# Test programs run under Wine (tools/windows/wine-run.sh prepares its prefix and display).
set(CMAKE_CROSSCOMPILING_EMULATOR bash ${PROJECT_SOURCE_DIR}/tools/windows/wine-run.sh)
