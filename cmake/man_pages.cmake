# A program's man page from its --help (help2man, cmake/man_page.cmake), installed
# with the program's package. Without help2man no page is made, and configure says so once.
tolvane_find_optional_program(TOLVANE_HELP2MAN help2man help2man)
if(NOT TOLVANE_HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
    tolvane_left_out("help2man not found: the programs are built without man pages "
                   "(their --help says the same)")
endif()

# tolvane_man_page(<program> "<what it does, one line>" <sections.h2m> [SUBCOMMANDS] [COMPONENT <package>])
function(tolvane_man_page program name include)
    cmake_parse_arguments(ARG "SUBCOMMANDS" "COMPONENT" "" ${ARGN})
    if(NOT TOLVANE_HELP2MAN OR CMAKE_CROSSCOMPILING)
        return()
    endif()
    set(subcommands OFF)
    if(ARG_SUBCOMMANDS)
        set(subcommands ON)
    endif()
    if(NOT ARG_COMPONENT)
        set(ARG_COMPONENT ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
    endif()
    set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1)
    add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${TOLVANE_HELP2MAN} -DPROGRAM=$<TARGET_FILE:${program}>
                "-DNAME=${name}" -DINCLUDE=${include} -DSUBCOMMANDS=${subcommands}
                -DWORK=${CMAKE_CURRENT_BINARY_DIR}/man/${program} -DOUTPUT=${page}
                -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
        DEPENDS ${program} ${include} ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
        COMMENT "Man page of ${program}")
    add_custom_target(${program}_man_page ALL DEPENDS ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${ARG_COMPONENT})
endfunction()
