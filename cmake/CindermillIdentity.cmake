# The product's identity for the build, read from the one header that holds it
# (effect/CindermillIdentity.h): CINDERMILL_PRODUCT_NAME and CINDERMILL_VENDOR_NAME, for files the build
# writes (such as the Windows version resource), and CINDERMILL_VERSION ("major.minor.third"), which the
# top-level project() takes as the project's version. Included before project(), so it names its files
# by its own place.
file(READ ${CMAKE_CURRENT_LIST_DIR}/../effect/CindermillIdentity.h _identity)
foreach(_field IN ITEMS ProductName VendorName)
    if(NOT _identity MATCHES "k${_field}\\[\\] = \"([^\"]*)\"")
        message(FATAL_ERROR "effect/CindermillIdentity.h has no k${_field}")
    endif()
    set(_value "${CMAKE_MATCH_1}")
    string(TOUPPER "${_field}" _upper)
    string(REGEX REPLACE "NAME$" "_NAME" _upper "${_upper}")
    set(CINDERMILL_${_upper} "${_value}")
endforeach()
set(_version_parts)
foreach(_part IN ITEMS Major Minor Third)
    if(NOT _identity MATCHES "kVersion${_part} = ([0-9]+);")
        message(FATAL_ERROR "effect/CindermillIdentity.h has no kVersion${_part}")
    endif()
    list(APPEND _version_parts ${CMAKE_MATCH_1})
endforeach()
list(JOIN _version_parts "." CINDERMILL_VERSION)
