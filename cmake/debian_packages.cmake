# Debian packages from the install rules (cpack --preset package):
#   tolvane         the command, tolvane-sim, the plug-in, its dialog files, the Qt
#                   dialog host, the man pages and completion
#   tolvane-indi    the INDI driver and its entry in INDI's driver list
#   tolvane-alpaca  the Alpaca server and its systemd unit
# Dependencies come from dpkg-shlibdeps; the version is the project's.

# The packages' version: the project's, and the packaging's own revision.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(TOLVANE_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

# The Alpaca service: its unit, and the scripts that make its user and settings folder.
set(TOLVANE_ALPACA_SETTINGS_FOLDER ${CMAKE_INSTALL_FULL_SYSCONFDIR}/tolvane)
if(TARGET tolvane-alpaca)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/systemd/tolvane-alpaca.service.in
                   ${CMAKE_BINARY_DIR}/packaging/tolvane-alpaca.service @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/tolvane-alpaca.service
            DESTINATION lib/systemd/system COMPONENT tolvane-alpaca)
    foreach(script postinst prerm postrm)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/tolvane-alpaca/${script}.in
                       ${CMAKE_BINARY_DIR}/packaging/tolvane-alpaca/${script} @ONLY
                       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                        GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endforeach()
endif()

# The copyright file Debian expects in each package, from LICENSE.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
set(TOLVANE_LICENSE_TEXT)
set(in_text OFF)
foreach(line IN LISTS licence_lines)
    if(line MATCHES "^Copyright \\(c\\) (.*)$")
        set(TOLVANE_COPYRIGHT ${CMAKE_MATCH_1})
    elseif(line MATCHES "^Permission")
        set(in_text ON)
    endif()
    if(in_text)
        if(line STREQUAL "")
            string(APPEND TOLVANE_LICENSE_TEXT " .\n")
        else()
            string(APPEND TOLVANE_LICENSE_TEXT " ${line}\n")
        endif()
    endif()
endforeach()
string(STRIP "${TOLVANE_LICENSE_TEXT}" TOLVANE_LICENSE_TEXT)
string(PREPEND TOLVANE_LICENSE_TEXT " ")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
file(ARCHIVE_CREATE OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
     PATHS ${CMAKE_BINARY_DIR}/packaging/changelog FORMAT raw COMPRESSION GZip)

set(TOLVANE_PACKAGES tolvane)
if(TARGET indi_tolvane_telescope)
    list(APPEND TOLVANE_PACKAGES tolvane-indi)
endif()
if(TARGET tolvane-alpaca)
    list(APPEND TOLVANE_PACKAGES tolvane-alpaca)
endif()
foreach(package ${TOLVANE_PACKAGES})
    install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${package})
endforeach()

set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "the Tolvane developers")
set(CPACK_PACKAGE_CONTACT "the Tolvane developers <tolvane@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_COMPONENTS_ALL ${TOLVANE_PACKAGES})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# The plug-in is private to these programs: no shlibs file, no ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_TOLVANE_PACKAGE_NAME tolvane)
set(CPACK_COMPONENT_TOLVANE_DESCRIPTION
    "Telescope-mount driver for German equatorial mounts\nThe plug-in library a planetarium host loads to drive the mounts over a serial line, with tolvane, the command line and shell that drive a mount through it, and tolvane-sim, a simulated mount on a pseudo-terminal.")
set(CPACK_DEBIAN_TOLVANE-INDI_PACKAGE_NAME tolvane-indi)
set(CPACK_DEBIAN_TOLVANE-INDI_PACKAGE_DEPENDS "tolvane (= ${TOLVANE_DEBIAN_VERSION})")
set(CPACK_DEBIAN_TOLVANE-INDI_PACKAGE_RECOMMENDS indi-bin)
set(CPACK_COMPONENT_TOLVANE-INDI_DESCRIPTION
    "INDI driver for mounts the Tolvane plug-in drives\nindi_tolvane_telescope serves the mount to INDI clients through the Tolvane plug-in; INDI's driver list names it, so client profile editors offer it.")
set(CPACK_DEBIAN_TOLVANE-ALPACA_PACKAGE_NAME tolvane-alpaca)
set(CPACK_DEBIAN_TOLVANE-ALPACA_PACKAGE_DEPENDS "tolvane (= ${TOLVANE_DEBIAN_VERSION}), adduser")
set(CPACK_DEBIAN_TOLVANE-ALPACA_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/packaging/tolvane-alpaca/postinst
    ${CMAKE_BINARY_DIR}/packaging/tolvane-alpaca/prerm
    ${CMAKE_BINARY_DIR}/packaging/tolvane-alpaca/postrm)
set(CPACK_DEBIAN_TOLVANE-ALPACA_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_TOLVANE-ALPACA_DESCRIPTION
    "ASCOM Alpaca server for mounts the Tolvane plug-in drives\ntolvane-alpaca serves the mount as an Alpaca Telescope device over HTTP, with a setup page, and a systemd unit that runs it as a service.")
include(CPack)
