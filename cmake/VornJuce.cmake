# Finds the JUCE that Vorn builds on.
#
# An installed JUCE (Debian's juce-modules-source, for one) is used when there
# is one. Where there is none (macOS, Windows, most Linux distributions) the
# JUCE release pinned in pins.env is fetched and built with the project (JUCE
# 8; for MinGW builds JUCE 7, since JUCE 8 dropped MinGW). Offline builds
# point FetchContent at a local copy instead, in either of two ways:
#   -DFETCHCONTENT_SOURCE_DIR_JUCE=/path/to/JUCE   an unpacked JUCE tree
#   -DVORN_JUCE_ARCHIVE=/path/to/juce.tar.xz       a release archive
#                                                  (-DVORN_JUCE_ARCHIVE_SHA256=... checks it)
# Either one also overrides an installed JUCE, as does -DVORN_USE_SYSTEM_JUCE=OFF.

set(VORN_JUCE_FETCH_REPOSITORY "https://github.com/juce-framework/JUCE.git")
if(MINGW)
    # JUCE 8 no longer builds with MinGW: release 7.0.5 (the release Debian
    # packages), its tag pinned to its commit (pins.env).
    set(VORN_JUCE_FETCH_COMMIT "${VORN_PIN_JUCE7_COMMIT}")
else()
    set(VORN_JUCE_FETCH_COMMIT "${VORN_PIN_JUCE8_COMMIT}")
endif()

option(VORN_USE_SYSTEM_JUCE "Build against an installed JUCE when one is found" ON)
set(VORN_JUCE_ARCHIVE "" CACHE FILEPATH "A JUCE release archive to build against instead of fetching JUCE")
set(VORN_JUCE_ARCHIVE_SHA256 "" CACHE STRING "The expected SHA-256 of VORN_JUCE_ARCHIVE (checked when set)")

if(VORN_USE_SYSTEM_JUCE AND NOT FETCHCONTENT_SOURCE_DIR_JUCE AND NOT VORN_JUCE_ARCHIVE)
    find_package(JUCE CONFIG QUIET)
endif()

if(JUCE_FOUND)
    message(STATUS "JUCE ${JUCE_VERSION}: installed (${JUCE_DIR})")
else()
    include(FetchContent)
    if(VORN_JUCE_ARCHIVE)
        set(archive_hash "")
        if(VORN_JUCE_ARCHIVE_SHA256)
            set(archive_hash URL_HASH "SHA256=${VORN_JUCE_ARCHIVE_SHA256}")
        endif()
        FetchContent_Declare(JUCE URL "${VORN_JUCE_ARCHIVE}" ${archive_hash})
    else()
        FetchContent_Declare(JUCE
            GIT_REPOSITORY "${VORN_JUCE_FETCH_REPOSITORY}"
            GIT_TAG "${VORN_JUCE_FETCH_COMMIT}"
            GIT_PROGRESS ON)
    endif()
    FetchContent_MakeAvailable(JUCE)
    FetchContent_GetProperties(JUCE SOURCE_DIR juce_source_dir)
    message(STATUS "JUCE: built from ${juce_source_dir}")
endif()

# The framework's major version: what the build makes differs between them
# (JUCE 8 adds a module description to the VST3 bundle, for one).
file(STRINGS "${JUCE_MODULES_DIR}/juce_core/system/juce_StandardHeader.h" juce_major_line
    REGEX "^#define JUCE_MAJOR_VERSION[ \t]+[0-9]+")
string(REGEX MATCH "[0-9]+$" VORN_JUCE_MAJOR_VERSION "${juce_major_line}")
if(NOT VORN_JUCE_MAJOR_VERSION)
    message(FATAL_ERROR "No JUCE_MAJOR_VERSION in ${JUCE_MODULES_DIR}/juce_core/system/juce_StandardHeader.h")
endif()
