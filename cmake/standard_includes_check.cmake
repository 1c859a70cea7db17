# Fails when a file of the plug-in's folders includes a header in angle brackets
# that the C++17 standard library does not have.
#   cmake -DROOT=<source tree> -DFOLDERS="protocol;dialog;plugin" -P standard_includes_check.cmake
cmake_policy(SET CMP0057 NEW)
set(standard_headers
    algorithm any array atomic bitset cassert cctype cerrno cfenv cfloat charconv chrono
    cinttypes climits clocale cmath codecvt complex condition_variable csetjmp csignal cstdarg
    cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution
    filesystem forward_list fstream functional future initializer_list iomanip ios iosfwd
    iostream istream iterator limits list locale map memory memory_resource mutex new numeric
    optional ostream queue random ratio regex scoped_allocator set shared_mutex sstream stack
    stdexcept streambuf string string_view system_error thread tuple type_traits typeindex
    typeinfo unordered_map unordered_set utility valarray variant vector)
set(foreign)
foreach(folder ${FOLDERS})
    file(GLOB sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    foreach(source ${sources})
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
        foreach(line ${includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" header "${line}")
            if(NOT header IN_LIST standard_headers)
                file(RELATIVE_PATH shown ${ROOT} ${source})
                list(APPEND foreign "${shown}: <${header}>")
            endif()
        endforeach()
    endforeach()
endforeach()
if(foreign)
    string(REPLACE ";" "\n" foreign "${foreign}")
    message(FATAL_ERROR "the plug-in uses the standard library only:\n${foreign}")
endif()
