# Repairs in the framework's plug-in wrappers, kept as patch files in
# cmake/juce-repairs/ (each says what it repairs, why, and for which
# framework versions). They are made in copies of the wrappers' sources in
# the build folder, which the format's target compiles in place of the
# originals. A patch's hunks are found by their text, not their line
# numbers (so one patch serves every version that holds that text), and line
# endings are ignored.
#
# A repair cannot go missing: where a wrapper or a hunk's text is not found,
# configure stops and names the wrapper and the framework version. Someone
# who knowingly builds unrepaired says so with -DVORN_ALLOW_UNREPAIRED_JUCE=ON;
# configure then warns, and says so at its end.

set(VORN_JUCE_REPAIRS_DIR "${CMAKE_CURRENT_LIST_DIR}/juce-repairs")
option(VORN_ALLOW_UNREPAIRED_JUCE "Build with the framework's wrappers unrepaired where a repair does not apply" OFF)

# The framework's version, read from the module folder beside the client.
function(vorn_juce_version_of client_dir out)
    set(header "${client_dir}/../juce_core/system/juce_StandardHeader.h")
    set(version "")
    foreach(name MAJOR_VERSION MINOR_VERSION BUILDNUMBER)
        file(STRINGS "${header}" line REGEX "^#define JUCE_${name}[ \t]+[0-9]+")
        string(REGEX MATCH "[0-9]+$" number "${line}")
        list(APPEND version "${number}")
    endforeach()
    list(JOIN version "." version)
    set(${out} "${version}" PARENT_SCOPE)
endfunction()

# Stops configure, or, where unrepaired builds are allowed, warns and keeps
# the fact for the summary. The message is the arguments joined.
function(vorn_repair_failed)
    string(JOIN "" message ${ARGV})
    if(VORN_ALLOW_UNREPAIRED_JUCE)
        message(WARNING "${message} VORN_ALLOW_UNREPAIRED_JUCE is on: the wrapper is built unrepaired.")
        set_property(GLOBAL APPEND PROPERTY VORN_UNREPAIRED_WRAPPERS "${message}")
    else()
        message(FATAL_ERROR "${message} Vorn is not built with a wrapper that misses its repairs; "
                            "-DVORN_ALLOW_UNREPAIRED_JUCE=ON builds it so knowingly.")
    endif()
endfunction()

# Applies a patch file's hunks to CODE (a variable in the caller's scope);
# sets FAILED to the first hunk's header whose text is not found once.
# Semicolons and square brackets, which a CMake list reads as its own, stand
# in as placeholders while the patch is split into lines.
function(vorn_apply_patch patch_file code_variable failed_variable)
    set(code "${${code_variable}}")
    set(failed "")
    file(READ "${patch_file}" patch)
    string(REGEX REPLACE "\n$" "" patch "${patch}")
    string(REPLACE ";" "<vorn-semicolon>" patch "${patch}")
    string(REPLACE "[" "<vorn-open>" patch "${patch}")
    string(REPLACE "]" "<vorn-close>" patch "${patch}")
    string(REPLACE "\n" ";" lines "${patch}")
    list(APPEND lines "@@ end")

    set(in_hunk FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^@@")
            if(in_hunk)
                foreach(part old new)
                    string(REPLACE "<vorn-semicolon>" ";" ${part} "${${part}}")
                    string(REPLACE "<vorn-open>" "[" ${part} "${${part}}")
                    string(REPLACE "<vorn-close>" "]" ${part} "${${part}}")
                endforeach()
                string(FIND "${code}" "${old}" first)
                string(FIND "${code}" "${old}" last REVERSE)
                if(first EQUAL -1 OR NOT first EQUAL last)
                    set(failed "${header}")
                    break()
                endif()
                string(REPLACE "${old}" "${new}" code "${code}")
            endif()
            set(in_hunk TRUE)
            set(header "${line}")
            set(old "")
            set(new "")
        elseif(in_hunk AND line STREQUAL "")
            string(APPEND old "\n")
            string(APPEND new "\n")
        elseif(in_hunk)
            string(SUBSTRING "${line}" 0 1 kind)
            string(SUBSTRING "${line}" 1 -1 text)
            if(kind STREQUAL " ")
                string(APPEND old "${text}\n")
                string(APPEND new "${text}\n")
            elseif(kind STREQUAL "-")
                string(APPEND old "${text}\n")
            elseif(kind STREQUAL "+")
                string(APPEND new "${text}\n")
            endif()
        endif()
    endforeach()

    set(${code_variable} "${code}" PARENT_SCOPE)
    set(${failed_variable} "${failed}" PARENT_SCOPE)
endfunction()

# Sets OUT to the one source of the module TARGET whose path matches
# PATTERN, or stops (with MESSAGE) and sets it empty where there is not
# exactly one.
function(vorn_module_entry target pattern message out)
    set(${out} "" PARENT_SCOPE)
    get_target_property(sources ${target} INTERFACE_SOURCES)
    list(FILTER sources INCLUDE REGEX "${pattern}")
    list(LENGTH sources entries)
    if(NOT entries EQUAL 1)
        vorn_repair_failed("${message}")
        return()
    endif()
    set(${out} "${sources}" PARENT_SCOPE)
endfunction()

# Writes COPY: the framework's SOURCE with the patch files applied, written
# only when it changes, so that a new configure rebuilds nothing. WHAT names
# the source for the user where a patch does not fit; OK is set to whether
# the copy was made.
function(vorn_write_repaired_copy source copy what version ok)
    set(${ok} FALSE PARENT_SCOPE)
    file(READ "${source}" code)
    foreach(patch_file IN LISTS ARGN)
        vorn_apply_patch("${VORN_JUCE_REPAIRS_DIR}/${patch_file}" code failed)
        if(failed)
            vorn_repair_failed("The framework's ${what} (${source}, JUCE ${version}) does not hold the text "
                               "that cmake/juce-repairs/${patch_file} repairs (its hunk '${failed}'): check whether this "
                               "framework version still has the fault that the patch's own text describes, and "
                               "update the patch.")
            return()
        endif()
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     "${VORN_JUCE_REPAIRS_DIR}/${patch_file}")
    endforeach()

    file(WRITE "${copy}.new" "${code}")
    configure_file("${copy}.new" "${copy}" COPYONLY)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    set(${ok} TRUE PARENT_SCOPE)
endfunction()

# Repairs the wrapper of FORMAT with the patch files after LEGACY_FILE. The
# wrapper sits in LEGACY_FILE (a path in the plug-in client module) up to
# JUCE 7 and in the module's own source for the format from JUCE 8 on. On
# Apple the module builds an Objective-C++ twin of that source
# (juce_audio_plugin_client_FORMAT.mm), which includes it: the twin is
# copied beside the repaired copy, so that it includes the copy.
function(vorn_repair_wrapper format legacy_file)
    set(module_target juce_audio_plugin_client_${format})
    if(NOT TARGET ${module_target})
        return()
    endif()

    vorn_module_entry(${module_target} "juce_audio_plugin_client_${format}\\.(cpp|mm)$"
        "The framework's ${format} wrapper source (juce_audio_plugin_client_${format}.cpp or .mm) was not found among the module's sources, so its repairs cannot be made."
        entry)
    if(NOT entry)
        return()
    endif()
    get_target_property(sources ${module_target} INTERFACE_SOURCES)
    get_filename_component(client_dir "${entry}" DIRECTORY)
    get_filename_component(entry_name "${entry}" NAME)
    get_filename_component(entry_stem "${entry}" NAME_WE)
    vorn_juce_version_of("${client_dir}" version)

    set(copies "${CMAKE_BINARY_DIR}/juce-repaired/${format}")
    if(EXISTS "${client_dir}/${legacy_file}")
        set(wrapper "${client_dir}/${legacy_file}")
        set(copy "${copies}/${legacy_file}")
        # Its relative includes ("../utility/...") are found from its folder.
        get_filename_component(include_dir "${wrapper}" DIRECTORY)
    else()
        set(wrapper "${client_dir}/${entry_stem}.cpp")
        set(copy "${copies}/${entry_stem}.cpp")
        set(include_dir "${client_dir}")
    endif()

    vorn_write_repaired_copy("${wrapper}" "${copy}" "${format} wrapper" "${version}" repaired ${ARGN})
    if(NOT repaired)
        return()
    endif()

    # The entry the target builds (the .cpp, or its .mm twin), beside the
    # copy, so that its includes of the wrapper find the repaired one.
    set(new_entry "${copies}/${entry_name}")
    if(NOT new_entry STREQUAL copy)
        configure_file("${entry}" "${new_entry}" COPYONLY)
    endif()
    if(entry_name MATCHES "\\.mm$" AND NOT EXISTS "${client_dir}/${legacy_file}")
        # The twin includes the module's .cpp, which is the repaired copy.
    elseif(entry_name MATCHES "\\.mm$")
        configure_file("${client_dir}/${entry_stem}.cpp" "${copies}/${entry_stem}.cpp" COPYONLY)
    endif()

    list(TRANSFORM sources REPLACE "^.*juce_audio_plugin_client_${format}\\.(cpp|mm)$" "${new_entry}")
    set_property(TARGET ${module_target} PROPERTY INTERFACE_SOURCES "${sources}")
    target_include_directories(${module_target} INTERFACE "${include_dir}")
    message(STATUS "The framework's ${format} wrapper (JUCE ${version}) is built repaired: ${ARGN}")
endfunction()

# Repairs one file of a framework module with patch files. A module builds
# one source, MODULE.cpp, which includes the module's files by paths from its
# own folder: that source is copied beside a repaired copy of the file, so
# that it includes the copy, while it finds every other file it includes in
# the module's folder, which goes on the module's include path. The file is
# the first of FILES (paths in the module: a file moves between versions)
# that the module holds.
function(vorn_repair_module module)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES;PATCHES")
    if(NOT TARGET ${module})
        return()
    endif()

    vorn_module_entry(${module} "/${module}\\.cpp$"
        "The framework's module source ${module}.cpp was not found among the module's sources, so its repairs (${arg_PATCHES}) cannot be made."
        entry)
    if(NOT entry)
        return()
    endif()
    get_target_property(sources ${module} INTERFACE_SOURCES)
    get_filename_component(module_dir "${entry}" DIRECTORY)
    vorn_juce_version_of("${module_dir}" version)

    set(file "")
    foreach(candidate IN LISTS arg_FILES)
        if(EXISTS "${module_dir}/${candidate}")
            set(file "${candidate}")
            break()
        endif()
    endforeach()
    if(NOT file)
        vorn_repair_failed("The framework's module ${module} (JUCE ${version}) holds none of ${arg_FILES}, "
                           "which ${arg_PATCHES} repairs.")
        return()
    endif()

    set(copies "${CMAKE_BINARY_DIR}/juce-repaired/${module}")
    vorn_write_repaired_copy("${module_dir}/${file}" "${copies}/${file}" "${module}" "${version}" repaired ${arg_PATCHES})
    if(NOT repaired)
        return()
    endif()
    configure_file("${entry}" "${copies}/${module}.cpp" COPYONLY)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${entry}")

    list(TRANSFORM sources REPLACE "^.*/${module}\\.cpp$" "${copies}/${module}.cpp")
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${sources}")
    target_include_directories(${module} INTERFACE "${module_dir}")
    message(STATUS "The framework's ${module} (JUCE ${version}) is built repaired: ${arg_PATCHES}")
endfunction()

function(vorn_repair_juce_wrappers)
    vorn_repair_wrapper(VST3 "VST3/juce_VST3_Wrapper.cpp" vst3-state-private-data.patch vst3-silence-flags.patch)
    vorn_repair_wrapper(LV2 "LV2/juce_LV2_Client.cpp" lv2-state-base64-size.patch)
    # The X11 window code is built on Linux alone; Apple's and Windows' builds
    # compile the module as the release has it.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT APPLE)
        vorn_repair_module(juce_gui_basics
            FILES native/x11/juce_linux_XWindowSystem.cpp native/juce_XWindowSystem_linux.cpp
            PATCHES x11-queued-events.patch)
    endif()
endfunction()

# For the end of configure: a build made knowingly unrepaired says so.
function(vorn_report_unrepaired_wrappers)
    get_property(unrepaired GLOBAL PROPERTY VORN_UNREPAIRED_WRAPPERS)
    foreach(problem IN LISTS unrepaired)
        message(WARNING "This build is UNREPAIRED (VORN_ALLOW_UNREPAIRED_JUCE): ${problem}")
    endforeach()
endfunction()
