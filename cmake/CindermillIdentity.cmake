# The product's identity for the build, read from the one header that holds it
# (effect/CindermillIdentity.h): CINDERMILL_PRODUCT_NAME and CINDERMILL_VENDOR_NAME, for files the build
# writes (such as the Windows version resource). The version is checked when the effect is compiled.
file(READ ${PROJECT_SOURCE_DIR}/effect/CindermillIdentity.h _identity)
foreach(_field IN ITEMS ProductName VendorName)
    if(NOT _identity MATCHES "k${_field}\\[\\] = \"([^\"]*)\"")
        message(FATAL_ERROR "effect/CindermillIdentity.h has no k${_field}")
    endif()
    set(_value "${CMAKE_MATCH_1}")
    string(TOUPPER "${_field}" _upper)
    string(REGEX REPLACE "NAME$" "_NAME" _upper "${_upper}")
    set(CINDERMILL_${_upper} "${_value}")
endforeach()
