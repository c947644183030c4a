if(WIN32 AND CMAKE_CROSSCOMPILING)
    # No GoogleTest for the cross compiler in Debian: build it from the source Debian ships with
    # libgtest-dev.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # The test programs run under Wine, which is only prepared when the tests run.
    set(_cindermill_discovery_mode PRE_TEST)
else()
    find_package(GTest REQUIRED)
    set(_cindermill_discovery_mode POST_BUILD)
endif()
include(GoogleTest)

# cindermill_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [RUNNER <program>])
# One GoogleTest executable whose cases CTest discovers one by one. With RUNNER, the executable is listed
# and run through that program (for example one that provides an X server first).
function(cindermill_add_test name)
    cmake_parse_arguments(ARG "" "RUNNER" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_RUNNER)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${ARG_RUNNER})
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main cindermill::warnings)
    cindermill_unlayered(${name})
    # Parameterised cases are named by their name generators, not by dumps of their values.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${_cindermill_discovery_mode}
        NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()
