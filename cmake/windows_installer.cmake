# The Windows installer (packaging/windows/tolvane.nsi), built with Debian's nsis when
# makensis is there: build/windows/tolvane-<version>-setup.exe.
find_program(TOLVANE_MAKENSIS makensis)
if(NOT TOLVANE_MAKENSIS)
    tolvane_left_out("makensis not found (nsis): the Windows installer is left out")
    return()
endif()
set(TOLVANE_INSTALLER ${CMAKE_BINARY_DIR}/tolvane-${PROJECT_VERSION}-setup.exe)
set(nsis_script ${PROJECT_SOURCE_DIR}/packaging/windows/tolvane.nsi)
set(launcher ${PROJECT_SOURCE_DIR}/packaging/windows/start-tolvane-alpaca.cmd)
add_custom_command(OUTPUT ${TOLVANE_INSTALLER}
    COMMAND ${TOLVANE_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION}
            -DSERVER=$<TARGET_FILE:tolvane-alpaca> -DPLUGIN=$<TARGET_FILE:Tolvane>
            -DUI_FOLDER=${PROJECT_SOURCE_DIR}/ui -DLAUNCHER=${launcher}
            -DLICENSE_FILE=${PROJECT_SOURCE_DIR}/LICENSE -DOUTFILE=${TOLVANE_INSTALLER}
            ${nsis_script}
    DEPENDS tolvane-alpaca Tolvane ${nsis_script} ${launcher} ${TOLVANE_UI_FILES}
            ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "Building the Windows installer")
add_custom_target(windows-installer ALL DEPENDS ${TOLVANE_INSTALLER})
