# Reads pins.env: each NAME=VALUE line becomes the variable VORN_PIN_NAME
# (VORN_VERSION stays VORN_VERSION). A change to the file reconfigures.

function(vorn_read_pins file)
    file(STRINGS "${file}" lines REGEX "^[A-Z0-9_]+=")
    foreach(line ${lines})
        string(REGEX MATCH "^([A-Z0-9_]+)=(.*)$" _ "${line}")
        if(CMAKE_MATCH_1 STREQUAL "VORN_VERSION")
            set(VORN_VERSION "${CMAKE_MATCH_2}" PARENT_SCOPE)
        else()
            set(VORN_PIN_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
        endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
endfunction()

vorn_read_pins("${CMAKE_CURRENT_LIST_DIR}/../pins.env")
