# The layering of the libraries, stated by their include folders. A library's sources and its users see
# its own folder only through a folder of the build tree that holds nothing but a link to it
# (<build>/layers/<target>/<folder>); a library sees another one's headers only by linking it. So an
# include of a part of the tree that a library does not link (core including the editor, the dsp code
# including the core, the binding including the tools) does not compile.
#
#   cindermill_layer(<target> <path>...)   # folders (or single headers) relative to the project root
#
# Executables and tests are not layered: they include from the project root.
function(cindermill_layer target)
    set(stage ${CMAKE_BINARY_DIR}/layers/${target})
    foreach(path IN LISTS ARGN)
        set(link ${stage}/${path})
        get_filename_component(parent ${link} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        if(NOT EXISTS ${link})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${link} SYMBOLIC COPY_ON_ERROR)
        endif()
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${stage})
    else()
        target_include_directories(${target} PUBLIC ${stage})
    endif()
endfunction()

# Lets an executable or a test include from the project root.
function(cindermill_unlayered target)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
