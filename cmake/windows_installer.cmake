# The Windows installer (packaging/windows/tolvane.nsi), built with Debian's nsis when
# makensis is there: build/windows/tolvane-<version>-setup.exe.
find_program(TOLVANE_MAKENSIS makensis)
if(NOT TOLVANE_MAKENSIS)
    tolvane_left_out("makensis not found (nsis): the Windows installer is left out")
    return()
endif()
set(TOLVANE_INSTALLER ${CMAKE_BINARY_DIR}/tolvane-${PROJECT_VERSION}-setup.exe)

# The notices the libraries inside the two programs ask to travel with them: ERFA and
# cpp-httplib as compiled here, nlohmann-json and CLI11, the MinGW-w64 runtime and GCC's
# runtime (its library exception lets it ship under any licence).
set(third_party ${CMAKE_BINARY_DIR}/THIRD-PARTY.txt)
set(notices
    "ERFA|${TOLVANE_WINDOWS_SOURCES}/erfa/LICENSE"
    "cpp-httplib|${TOLVANE_WINDOWS_SOURCES}/cpp-httplib/LICENSE"
    "nlohmann-json|/usr/share/doc/nlohmann-json3-dev/copyright"
    "CLI11|/usr/share/doc/libcli11-dev/copyright"
    "The MinGW-w64 runtime|/usr/share/doc/mingw-w64-x86-64-dev/copyright"
    "GCC's runtime (libstdc++, libgcc)|/usr/share/doc/gcc-mingw-w64-base/copyright")
set(text "Tolvane's Windows programs contain these libraries; their notices follow.\n")
foreach(notice ${notices})
    string(REPLACE "|" ";" parts "${notice}")
    list(GET parts 0 name)
    list(GET parts 1 file)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "the notice of ${name} is missing: ${file}")
    endif()
    file(READ ${file} body)
    string(APPEND text "\n==== ${name} ====\n\n${body}")
endforeach()
file(WRITE ${third_party} "${text}")
set(nsis_script ${PROJECT_SOURCE_DIR}/packaging/windows/tolvane.nsi)
set(launcher ${PROJECT_SOURCE_DIR}/packaging/windows/start-tolvane-alpaca.cmd)
add_custom_command(OUTPUT ${TOLVANE_INSTALLER}
    COMMAND ${TOLVANE_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION}
            -DSERVER=$<TARGET_FILE:tolvane-alpaca> -DPLUGIN=$<TARGET_FILE:Tolvane>
            -DUI_FOLDER=${PROJECT_SOURCE_DIR}/ui -DLAUNCHER=${launcher}
            -DLICENSE_FILE=${PROJECT_SOURCE_DIR}/LICENSE -DTHIRD_PARTY=${third_party}
            -DOUTFILE=${TOLVANE_INSTALLER}
            ${nsis_script}
    DEPENDS tolvane-alpaca Tolvane ${nsis_script} ${launcher} ${TOLVANE_UI_FILES}
            ${PROJECT_SOURCE_DIR}/LICENSE ${third_party}
    COMMENT "Building the Windows installer")
add_custom_target(windows-installer ALL DEPENDS ${TOLVANE_INSTALLER})
