# The hardening Debian builds its own packages with, in the optimised Linux builds that the packages are
# made from: the C library's checked string and memory functions (_FORTIFY_SOURCE, which needs
# optimisation), and every symbol bound when a program or module is loaded, after which the relocation
# table is read-only (-z relro -z now). The sanitizer and fuzz builds keep their own runtime's
# interceptors instead, and the Windows build has neither.
if(NOT WIN32 AND NOT CINDERMILL_SANITIZE AND NOT CINDERMILL_TSAN AND NOT CINDERMILL_FUZZ)
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
