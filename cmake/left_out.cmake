# A part left out for want of its packages. Where every part must be built (CI
# installs them all), leaving one out is an install fault, not a smaller build.
if(DEFINED ENV{CI} AND "$ENV{CI}" STREQUAL "true")
    set(tolvane_every_part_default ON)
else()
    set(tolvane_every_part_default OFF)
endif()
option(TOLVANE_REQUIRE_EVERY_PART "Fail at configure time when a part would be left out"
       ${tolvane_every_part_default})

function(tolvane_left_out)
    string(JOIN "" text ${ARGN})
    if(TOLVANE_REQUIRE_EVERY_PART)
        message(FATAL_ERROR "${text} (TOLVANE_REQUIRE_EVERY_PART is on: scripts/install-dependencies installs it)")
    else()
        message(STATUS "${text}")
    endif()
endfunction()
