# Writes one program's man page from its --help with help2man. With SUBCOMMANDS,
# each subcommand's --help follows in a section of its own; the program names its
# subcommands itself (`PROGRAM __complete ""`).
#   cmake -DHELP2MAN=... -DPROGRAM=... -DNAME="one line" -DINCLUDE=file.h2m
#         [-DSUBCOMMANDS=ON] -DWORK=<scratch folder> -DOUTPUT=x.1 -P man_page.cmake
function(run_program output_variable)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output RESULT_VARIABLE status
                    ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "man page: `${ARGN}` failed (${status}): ${errors}")
    endif()
    set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

# Text that roff shows as it is.
function(as_roff text output_variable)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${output_variable} "${text}" PARENT_SCOPE)
endfunction()

# The page is the same on every machine: the home folder reads as "~", and the
# help's UTF-8 (°′″) is kept as it is.
set(ENV{HOME} "~")
unset(ENV{XDG_CONFIG_HOME})
unset(ENV{XDG_STATE_HOME})
set(ENV{LC_ALL} C.UTF-8)

file(READ ${INCLUDE} sections)
if(SUBCOMMANDS)
    run_program(top ${PROGRAM} --help)
    # The program's closing paragraph (the port, exit codes) stands once, not under each.
    string(FIND "${top}" "\n\n" footer_start REVERSE)
    string(SUBSTRING "${top}" ${footer_start} -1 footer)
    run_program(names ${PROGRAM} __complete "")
    string(STRIP "${names}" names)
    string(REPLACE "\n" ";" names "${names}")
    set(subcommands "[SUBCOMMANDS]\n")
    foreach(name ${names})
        run_program(help ${PROGRAM} ${name} --help)
        string(REPLACE "${footer}" "\n" help "${help}")
        as_roff("${help}" help)
        string(APPEND subcommands ".SS ${name}\n.nf\n${help}.fi\n")
    endforeach()
    set(sections "${subcommands}${sections}")
endif()
file(MAKE_DIRECTORY ${WORK})
get_filename_component(page ${OUTPUT} NAME)
file(WRITE ${WORK}/${page}.h2m "${sections}")
run_program(ignored ${HELP2MAN} --no-info --section=1 --locale=C.UTF-8 "--name=${NAME}"
            --include=${WORK}/${page}.h2m --output=${OUTPUT} ${PROGRAM})
