# One include probe: compiles a file holding a single #include with the include
# directories of one target, and checks that the header is found or not found.
#   cmake -DCOMPILER=... -DINCLUDES=<file, one directory a line> -DHEADER=protocol/x.h
#         -DEXPECT=found|missing -DWORK=<scratch folder> -P include_probe.cmake
file(STRINGS ${INCLUDES} directories)
set(include_flags)
foreach(directory ${directories})
    list(APPEND include_flags -I${directory})
endforeach()
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/probe.cpp "#include \"${HEADER}\"\n")
execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only ${include_flags} ${WORK}/probe.cpp
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)

string(REGEX MATCH "${HEADER}'?: No such file|'${HEADER}' file not found" not_found "${output}")
if(EXPECT STREQUAL "found")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${HEADER} should compile with these include directories:\n${directories}\n${output}")
    endif()
elseif(EXPECT STREQUAL "missing")
    if(status EQUAL 0)
        message(FATAL_ERROR "${HEADER} is reachable, and should not be, with:\n${directories}")
    elseif(NOT not_found)
        message(FATAL_ERROR "${HEADER} failed for another reason than not being found:\n${output}")
    endif()
else()
    message(FATAL_ERROR "EXPECT is found or missing, not '${EXPECT}'")
endif()
