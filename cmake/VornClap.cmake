# The CLAP format, through the CLAP wrapper for JUCE plug-ins
# (clap-juce-extensions, MIT) at a pinned commit, with the CLAP headers and
# helpers as its submodules. Where no local copy is named or found, it is
# fetched from its public repository at that commit. Offline builds name one:
#   -DFETCHCONTENT_SOURCE_DIR_CLAP_JUCE_EXTENSIONS=/path/to/tree   an unpacked tree
#   -DVORN_CLAP_ARCHIVE=/path/to/clap-juce-extensions-COMMIT.tar.xz
# An archive of that name in VORN_DEPS_DIR (environment) or in a shared/deps
# folder beside or above the checkout is used without being named. An
# archive is checked against its SHA-256.

set(VORN_CLAP_REPOSITORY "https://github.com/free-audio/clap-juce-extensions.git")
# The commit and the archive are pinned in pins.env.
set(VORN_CLAP_COMMIT "${VORN_PIN_CLAP_WRAPPER_COMMIT}")
set(VORN_CLAP_ARCHIVE_NAME "${VORN_PIN_CLAP_WRAPPER_ARCHIVE}")
set(VORN_CLAP_ARCHIVE_SHA256 "${VORN_PIN_CLAP_WRAPPER_ARCHIVE_SHA256}")

set(VORN_CLAP_ARCHIVE "" CACHE FILEPATH "The CLAP wrapper's archive to build against instead of fetching it")
if(NOT VORN_CLAP_ARCHIVE AND NOT FETCHCONTENT_SOURCE_DIR_CLAP_JUCE_EXTENSIONS)
    foreach(folder "$ENV{VORN_DEPS_DIR}" "${PROJECT_SOURCE_DIR}/../shared/deps" "${PROJECT_SOURCE_DIR}/../../shared/deps")
        if(folder AND EXISTS "${folder}/${VORN_CLAP_ARCHIVE_NAME}")
            get_filename_component(found "${folder}/${VORN_CLAP_ARCHIVE_NAME}" ABSOLUTE)
            set(VORN_CLAP_ARCHIVE "${found}" CACHE FILEPATH "The CLAP wrapper's archive to build against instead of fetching it" FORCE)
            break()
        endif()
    endforeach()
endif()

include(FetchContent)
# Files unpacked from an archive carry the time of unpacking.
if(POLICY CMP0135)
    cmake_policy(SET CMP0135 NEW)
endif()
if(VORN_CLAP_ARCHIVE)
    FetchContent_Declare(clap_juce_extensions
        URL "${VORN_CLAP_ARCHIVE}"
        URL_HASH "SHA256=${VORN_CLAP_ARCHIVE_SHA256}")
else()
    FetchContent_Declare(clap_juce_extensions
        GIT_REPOSITORY "${VORN_CLAP_REPOSITORY}"
        GIT_TAG "${VORN_CLAP_COMMIT}"
        GIT_SUBMODULES_RECURSE ON
        GIT_PROGRESS ON)
endif()
FetchContent_MakeAvailable(clap_juce_extensions)
FetchContent_GetProperties(clap_juce_extensions SOURCE_DIR VORN_CLAP_SOURCE_DIR)
# Only what the plug-in links is built.
set_property(DIRECTORY "${VORN_CLAP_SOURCE_DIR}" PROPERTY EXCLUDE_FROM_ALL ON)
message(STATUS "CLAP wrapper: ${VORN_CLAP_SOURCE_DIR}")

# Makes <target>_CLAP, Vorn.clap, whose exported clap_entry is Vorn's own
# (ClapEntry): the wrapper's entry is compiled under another name.
function(vorn_add_clap target)
    clap_juce_extensions_plugin(TARGET ${target}
        CLAP_ID "com.okulaboratories.vorn"
        CLAP_FEATURES audio-effect equalizer stereo mono
        CLAP_MANUAL_URL "${VORN_WEBSITE_URL}/plugins/vorn"
        CLAP_SUPPORT_URL "${VORN_WEBSITE_URL}/support")
    set(clap_target ${target}_CLAP)

    # Not exported either: on Windows CLAP_EXPORT would export it beside ours.
    set_source_files_properties("${VORN_CLAP_SOURCE_DIR}/src/wrapper/clap-juce-wrapper.cpp"
        PROPERTIES COMPILE_DEFINITIONS "clap_entry=vorn_wrapped_clap_entry;CLAP_EXPORT=")

    set(entry_sources source/formats/ClapEntry.cpp source/formats/ClapPluginProxy.cpp)
    target_sources(${clap_target} PRIVATE ${entry_sources})
    set_source_files_properties(${entry_sources} PROPERTIES COMPILE_OPTIONS "${VORN_WARNING_FLAGS}")
endfunction()
