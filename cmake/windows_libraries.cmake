# The libraries the Linux build takes from Debian's packages, for the Windows build:
# ERFA (BSD-3-Clause) and cpp-httplib (MIT) compiled here from Debian's source packages
# (packaging/windows/fetch-sources), nlohmann-json (MIT) and CLI11 (BSD-3-Clause) from
# the header-only packages installed for Linux. Each stands under the target name the
# Linux build finds, so the folders' own files are the same on both.
set(TOLVANE_WINDOWS_SOURCES ${CMAKE_BINARY_DIR}/sources CACHE PATH
    "Debian's sources of ERFA and cpp-httplib, unpacked (fetched when missing)")
if(NOT EXISTS ${TOLVANE_WINDOWS_SOURCES}/erfa/.unpacked OR
   NOT EXISTS ${TOLVANE_WINDOWS_SOURCES}/cpp-httplib/.unpacked)
    execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/windows/fetch-sources
                            ${TOLVANE_WINDOWS_SOURCES}
                    RESULT_VARIABLE fetched)
    if(NOT fetched EQUAL 0)
        message(FATAL_ERROR "the sources of ERFA and cpp-httplib could not be fetched")
    endif()
endif()

enable_language(C)
file(GLOB erfa_sources ${TOLVANE_WINDOWS_SOURCES}/erfa/src/*.c)
# Its tests, and its version text, which its own build makes from its configure script.
list(FILTER erfa_sources EXCLUDE REGEX "/(t_erfa_c[^/]*|erfaversion)\\.c$")
add_library(tolvane_erfa STATIC ${erfa_sources})
target_include_directories(tolvane_erfa SYSTEM PUBLIC ${TOLVANE_WINDOWS_SOURCES}/erfa/src)
add_library(PkgConfig::HOST_ERFA INTERFACE IMPORTED)
target_link_libraries(PkgConfig::HOST_ERFA INTERFACE tolvane_erfa)

# Header-only: httplib.h whole, as it was before Debian split it into a library.
# Windows 10 is the oldest system served. The system's largest backlog: Windows keeps
# the first a socket listens with, so alpaca's door cannot raise it afterwards.
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
target_include_directories(PkgConfig::HTTPLIB SYSTEM INTERFACE ${TOLVANE_WINDOWS_SOURCES}/cpp-httplib)
target_compile_definitions(PkgConfig::HTTPLIB INTERFACE _WIN32_WINNT=0x0A00
                                                        CPPHTTPLIB_LISTEN_BACKLOG=SOMAXCONN)
target_link_libraries(PkgConfig::HTTPLIB INTERFACE ws2_32)

# The two header-only packages, seen through a folder of their own: /usr/include itself
# holds the Linux C library's headers, which the cross compiler must not find.
set(header_view ${CMAKE_BINARY_DIR}/windows-headers)
foreach(folder nlohmann CLI)
    if(NOT EXISTS /usr/include/${folder})
        message(FATAL_ERROR "/usr/include/${folder} is missing (nlohmann-json3-dev, libcli11-dev)")
    endif()
    if(NOT IS_SYMLINK ${header_view}/${folder})
        file(MAKE_DIRECTORY ${header_view})
        file(CREATE_LINK /usr/include/${folder} ${header_view}/${folder} SYMBOLIC)
    endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${header_view})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${header_view})
