# AddressSanitizer + UndefinedBehaviorSanitizer for the whole tree; any report aborts the run.
if(CINDERMILL_SANITIZE)
    set(_cindermill_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${_cindermill_sanitizers})
    add_link_options(${_cindermill_sanitizers})
endif()
