# Checks, at configure level, that the framework's wrappers are built
# repaired or not at all: the plug-in client module of a JUCE release is
# configured as a build for the platform asked for would configure it, and
# the sources its VST3 and LV2 targets then build must be the repaired
# copies (on Apple, the Objective-C++ twins beside them, which include the
# repaired code). A wrapper whose text a repair does not find must stop
# configure with its name and version, unless unrepaired builds are allowed.
#
#   cmake -DJUCE_ARCHIVE=juce-8.0.12.tar.xz -DAPPLE_BUILD=ON
#         -DSOURCE_DIR=<checkout> -DWORK_DIR=<scratch> -P RepairCheck.cmake
#
# Exits with 77 (skipped) when the archive is not there.
cmake_minimum_required(VERSION 3.22)

if(NOT EXISTS "${JUCE_ARCHIVE}")
    message("No ${JUCE_ARCHIVE} here: skipped")
    cmake_language(EXIT 77)
endif()

get_filename_component(archive_name "${JUCE_ARCHIVE}" NAME)
string(REGEX REPLACE "\\.tar\\.xz$" "" tree_name "${archive_name}")
set(unpacked "${WORK_DIR}/${tree_name}")
if(NOT EXISTS "${unpacked}/done-with-gui")
    file(REMOVE_RECURSE "${unpacked}")
    file(ARCHIVE_EXTRACT INPUT "${JUCE_ARCHIVE}" DESTINATION "${unpacked}"
         PATTERNS "*/modules/juce_audio_plugin_client" "*/modules/juce_gui_basics" "*/modules/juce_core/system" "*/extras/Build/CMake")
    file(WRITE "${unpacked}/done-with-gui" "")
endif()
file(GLOB juce_dir LIST_DIRECTORIES TRUE "${unpacked}/JUCE-*")

set(failures "")
function(fail message)
    set(failures "${failures}  ${message}\n" PARENT_SCOPE)
endfunction()

# Configures the module from the given tree; sets output, result and the
# text of wrapper-sources.txt.
function(configure_module tree name)
    set(build "${WORK_DIR}/${name}")
    file(REMOVE_RECURSE "${build}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/repairs" -B "${build}"
            "-DVORN_CHECK_JUCE_DIR=${tree}" "-DVORN_CHECK_SOURCE_DIR=${SOURCE_DIR}"
            "-DVORN_CHECK_AS_APPLE=${APPLE_BUILD}" ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(sources "")
    if(EXISTS "${build}/wrapper-sources.txt")
        file(READ "${build}/wrapper-sources.txt" sources)
    endif()
    set(result "${result}" PARENT_SCOPE)
    set(output "${out}${err}" PARENT_SCOPE)
    set(sources "${sources}" PARENT_SCOPE)
    set(build "${build}" PARENT_SCOPE)
endfunction()

# On Apple the module builds a format's Objective-C++ twin where the
# release has one (JUCE 7's VST3 has none).
function(entry_extension format out)
    set(extension cpp)
    if(APPLE_BUILD AND EXISTS "${juce_dir}/modules/juce_audio_plugin_client/juce_audio_plugin_client_${format}.mm")
        set(extension mm)
    endif()
    set(${out} ${extension} PARENT_SCOPE)
endfunction()

# Whether a .cpp in the folder or below it holds a repair.
function(holds_repair folder out)
    file(GLOB_RECURSE copies "${folder}/*.cpp")
    set(repaired FALSE)
    foreach(copy IN LISTS copies)
        file(READ "${copy}" code)
        string(FIND "${code}" "Repaired for Vorn" at)
        if(NOT at EQUAL -1)
            set(repaired TRUE)
        endif()
    endforeach()
    set(${out} ${repaired} PARENT_SCOPE)
endfunction()

# 1. The release as it is: both wrappers repaired.
configure_module("${juce_dir}" repaired)
if(NOT result EQUAL 0)
    fail("configure failed: ${output}")
endif()
foreach(format VST3 LV2)
    entry_extension(${format} extension)
    string(REGEX MATCH "${format} [^\n]*" line "${sources}")
    string(REPLACE "${format} " "" entry "${line}")
    get_filename_component(folder "${entry}" DIRECTORY)
    get_filename_component(name "${entry}" NAME)
    if(NOT folder STREQUAL "${build}/juce-repaired/${format}" OR NOT name STREQUAL "juce_audio_plugin_client_${format}.${extension}")
        fail("the ${format} target builds ${entry}, not the repaired copy's .${extension}")
        continue()
    endif()

    # The entry, or the code it includes from beside it, holds the repair.
    holds_repair("${folder}" repaired)
    if(NOT repaired)
        fail("no repaired code beside ${entry}")
    endif()
    if(extension STREQUAL "mm")
        file(READ "${entry}" twin)
        string(FIND "${twin}" "#include \"juce_audio_plugin_client_${format}.cpp\"" at)
        if(at EQUAL -1 OR NOT EXISTS "${folder}/juce_audio_plugin_client_${format}.cpp")
            fail("the ${format} twin does not include a .cpp beside it")
        endif()
    endif()
endforeach()

# The X11 window code, in the GUI module, is repaired on Linux; an Apple
# build compiles the module's own source.
string(REGEX MATCH "GUI [^\n]*" line "${sources}")
string(REPLACE "GUI " "" entry "${line}")
if(APPLE_BUILD)
    if(NOT entry MATCHES "/modules/juce_gui_basics/juce_gui_basics\\.mm$")
        fail("the Apple build's GUI module builds ${entry}, not the release's juce_gui_basics.mm")
    endif()
elseif(NOT entry STREQUAL "${build}/juce-repaired/juce_gui_basics/juce_gui_basics.cpp")
    fail("the GUI module builds ${entry}, not the repaired copy's juce_gui_basics.cpp")
else()
    holds_repair("${build}/juce-repaired/juce_gui_basics/native" repaired)
    if(NOT repaired)
        fail("no repaired X11 window code beside ${entry}")
    endif()
endif()

# 2. A framework whose VST3 wrapper no longer holds a repaired passage:
#    configure stops and names the wrapper, the version and the patch.
# Made anew along with the unpacked tree (a folder kept from before the GUI
# module was checked lacks it).
set(changed "${WORK_DIR}/${tree_name}-changed")
if(NOT EXISTS "${changed}/done-with-gui")
    file(REMOVE_RECURSE "${changed}")
    file(COPY "${juce_dir}/" DESTINATION "${changed}")
    foreach(candidate "${changed}/modules/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
                      "${changed}/modules/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
        if(EXISTS "${candidate}")
            file(READ "${candidate}" code)
            string(REPLACE "privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);"
                           "privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize); // changed" code "${code}")
            file(WRITE "${candidate}" "${code}")
        endif()
    endforeach()
    file(WRITE "${changed}/done-with-gui" "")
endif()
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" version "${tree_name}")
configure_module("${changed}" unrepairable)
string(REGEX REPLACE "[ \n]+" " " said "${output}")
if(result EQUAL 0)
    fail("configure went on with a wrapper its repair does not fit")
endif()
foreach(expected "VST3 wrapper" "JUCE ${version}" "cmake/juce-repairs/vst3-state-private-data.patch")
    string(FIND "${said}" "${expected}" at)
    if(at EQUAL -1)
        fail("the error does not say '${expected}': ${said}")
    endif()
endforeach()

# 3. The same, knowingly: configure goes on and says so at its end, and the
#    LV2 wrapper keeps its repair.
configure_module("${changed}" allowed -DVORN_ALLOW_UNREPAIRED_JUCE=ON)
string(REGEX REPLACE "[ \n]+" " " said "${output}")
string(FIND "${said}" "This build is UNREPAIRED" at)
if(NOT result EQUAL 0 OR at EQUAL -1)
    fail("configure with VORN_ALLOW_UNREPAIRED_JUCE failed or did not say it is unrepaired: ${said}")
endif()
string(FIND "${sources}" "${build}/juce-repaired/LV2/" at)
if(at EQUAL -1)
    fail("the LV2 wrapper lost its repair along with the VST3's")
endif()

if(failures)
    message(FATAL_ERROR "The framework repairs (${archive_name}, Apple ${APPLE_BUILD}):\n${failures}")
endif()
message("The framework repairs hold (${archive_name}, Apple ${APPLE_BUILD})")
