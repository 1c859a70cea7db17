# Includes name their folder ("protocol/mount_controller.h"), yet a target sees
# only the folders it is given: each folder's view is a directory of the build
# tree that holds one link, to that folder alone. The repository root is on no
# include path, so "host/posix_serial_port.h" is not found from protocol/.
# A subfolder ("tools/common") is seen alone, not its parent's other files.
function(tolvane_sees target scope)
    foreach(folder ${ARGN})
        string(REPLACE "/" "." view_name ${folder})
        set(view ${CMAKE_BINARY_DIR}/folder-views/${view_name})
        if(NOT IS_SYMLINK ${view}/${folder})
            get_filename_component(parent ${view}/${folder} DIRECTORY)
            file(MAKE_DIRECTORY ${parent})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
        endif()
        target_include_directories(${target} ${scope} ${view})
    endforeach()
endfunction()
