# Files compiled into a program, so that it serves them without reading the disk:
# tolvane_embed_files(target NAMESPACE ns HEADER header.h FILES a.html b.js) adds a
# source that defines `const EmbeddedFile ns::EmbeddedFiles[]` and
# `ns::EmbeddedFileCount`, with EmbeddedFile declared in the header as
# struct EmbeddedFile { const char* name; const char* contentType; const char* body; std::size_t size; };
set(TOLVANE_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(tolvane_embed_files target)
    cmake_parse_arguments(ARG "" "NAMESPACE;HEADER" "FILES" ${ARGN})
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_files.cpp)
    string(REPLACE ";" "|" files "${ARG_FILES}")
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DNAMESPACE=${ARG_NAMESPACE}
                -DHEADER=${ARG_HEADER} -DFILES=${files} -P ${TOLVANE_EMBED_SCRIPT}
        DEPENDS ${ARG_FILES} ${TOLVANE_EMBED_SCRIPT}
        COMMENT "Embedding the files of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
endfunction()

# Run as a script: writes OUTPUT from FILES (separated by |).
if(CMAKE_SCRIPT_MODE_FILE AND OUTPUT)
    string(REPLACE "|" ";" files "${FILES}")
    set(text "// Made by cmake/embedded_files.cmake; do not edit.\n")
    string(APPEND text "#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\n\n")
    string(APPEND text "const EmbeddedFile EmbeddedFiles[] = {\n")
    foreach(file IN LISTS files)
        get_filename_component(name "${file}" NAME)
        get_filename_component(extension "${file}" LAST_EXT)
        if(extension STREQUAL ".html")
            set(type "text/html; charset=utf-8")
        elseif(extension STREQUAL ".css")
            set(type "text/css; charset=utf-8")
        elseif(extension STREQUAL ".js")
            set(type "text/javascript; charset=utf-8")
        elseif(extension STREQUAL ".png")
            set(type "image/png")
        else()
            set(type "application/octet-stream")
        endif()
        file(READ "${file}" bytes HEX)
        string(LENGTH "${bytes}" digits)
        math(EXPR size "${digits} / 2")
        # Every byte as \xNN, one line of the literal per line of the file.
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${bytes}")
        string(REPLACE "\\x0a" "\\x0a\"\n    \"" escaped "${escaped}")
        string(APPEND text "    {\"${name}\", \"${type}\",\n    \"${escaped}\",\n    ${size}},\n")
    endforeach()
    string(APPEND text "};\n\nconst std::size_t EmbeddedFileCount = sizeof EmbeddedFiles / sizeof EmbeddedFiles[0];\n\n}  // namespace ${NAMESPACE}\n")
    file(WRITE "${OUTPUT}" "${text}")
endif()
