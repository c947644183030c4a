find_package(GTest REQUIRED)
include(GoogleTest)

# cindermill_add_test(<name> SOURCES <files...> LIBRARIES <targets...>)
# One GoogleTest executable whose cases CTest discovers one by one.
function(cindermill_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main cindermill::warnings)
    cindermill_unlayered(${name})
    # Parameterised cases are named by their name generators, not by dumps of their values.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()
