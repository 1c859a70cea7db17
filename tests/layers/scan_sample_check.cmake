cmake_minimum_required(VERSION 3.16)
# Runs the source scan SCAN with PATTERN over SAMPLE and fails unless it finds
# exactly the sample's lines that end in "// flagged".
set(expected "")
file(GLOB_RECURSE samples "${SAMPLE}/*.h")
foreach(sample ${samples})
    file(RELATIVE_PATH shown "${SAMPLE}" "${sample}")
    file(STRINGS "${sample}" marked REGEX "// flagged$")
    foreach(line ${marked})
        string(APPEND expected "${shown}: ${line}\n")
    endforeach()
endforeach()
set(report ${WORK}/found.txt)
file(REMOVE ${report})
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SAMPLE} -DBUILD=${WORK} "-DPATTERN=${PATTERN}"
                        -DWHAT=found "-DEXEMPT=" -DREPORT=${report} -P ${SCAN}
                OUTPUT_QUIET ERROR_QUIET)
file(READ ${report} found)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "pattern ${PATTERN}\nexpected:\n${expected}\nfound:\n${found}")
endif()
