# Optional packages found through pkg-config or as programs honour
# CMAKE_DISABLE_FIND_PACKAGE_<Name> as find_package does, so one set of flags hides
# every optional part (CI builds the demo so, on a machine that has them all).

# tolvane_find_module(<prefix> <Name> <module> [IMPORTED_TARGET]): <prefix>_FOUND as
# pkg_check_modules sets it, false when <Name> is hidden.
macro(tolvane_find_module prefix name module)
    if(CMAKE_DISABLE_FIND_PACKAGE_${name})
        set(${prefix}_FOUND FALSE)
    else()
        find_package(PkgConfig QUIET)
        if(PkgConfig_FOUND)
            pkg_check_modules(${prefix} QUIET ${ARGN} ${module})
        endif()
    endif()
endmacro()

# tolvane_find_optional_program(<variable> <Name> <program>...): as find_program,
# <variable> empty when <Name> is hidden.
macro(tolvane_find_optional_program variable name)
    if(CMAKE_DISABLE_FIND_PACKAGE_${name})
        set(${variable} "")
    else()
        find_program(${variable} ${ARGN})
    endif()
endmacro()

# Every optional package by the name its lookup honours. TOLVANE_WITHOUT_OPTIONAL
# hides them all: the build a machine without them gets, on one that has them.
set(TOLVANE_OPTIONAL_PACKAGES Qt6 INDI httplib Libedit help2man GTest benchmark)
option(TOLVANE_WITHOUT_OPTIONAL "Build as if no optional package were installed" OFF)
if(TOLVANE_WITHOUT_OPTIONAL)
    foreach(name ${TOLVANE_OPTIONAL_PACKAGES})
        set(CMAKE_DISABLE_FIND_PACKAGE_${name} TRUE)
    endforeach()
endif()
