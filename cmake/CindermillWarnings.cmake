# Warning set shared by every target of the project: link `cindermill::warnings`.
add_library(cindermill_warnings INTERFACE)
add_library(cindermill::warnings ALIAS cindermill_warnings)
target_compile_options(cindermill_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations)
if(CINDERMILL_WERROR)
    target_compile_options(cindermill_warnings INTERFACE -Werror)
endif()
