# AddressSanitizer + UndefinedBehaviorSanitizer for the whole tree; any report aborts the run.
if(CINDERMILL_SANITIZE)
    set(_cindermill_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${_cindermill_sanitizers})
    add_link_options(${_cindermill_sanitizers})
endif()

# ThreadSanitizer, for the tests of the threads' hand-over (tools/run-tests.sh builds only those).
if(CINDERMILL_TSAN)
    if(CINDERMILL_SANITIZE)
        message(FATAL_ERROR "CINDERMILL_TSAN and CINDERMILL_SANITIZE cannot be combined")
    endif()
    set(_cindermill_tsan -fsanitize=thread -fno-omit-frame-pointer)
    add_compile_options(${_cindermill_tsan})
    add_link_options(${_cindermill_tsan})
endif()

# The fuzz build instruments every library for libFuzzer's coverage, not only the fuzz targets: without it
# libFuzzer sees only the edges of the targets' own sources and cannot find its way into the code they
# call. The fuzz targets add -fsanitize=fuzzer, which brings libFuzzer's runtime and main.
if(CINDERMILL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "CINDERMILL_FUZZ needs clang (CXX=clang++ CC=clang)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=fuzzer-no-link)
endif()
