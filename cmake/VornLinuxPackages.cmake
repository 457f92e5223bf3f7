# The Linux downloads, made by cpack in the build folder:
# - vorn_<version>_<arch>.deb, a Debian package that installs into /usr
#   (install component "deb", also what `cmake --install` puts in place);
# - Vorn-<version>-linux-<processor>.tar.gz, a folder with the bundles, the
#   programs and an install.sh for ~/.vst3, ~/.lv2 and ~/.local (component
#   "tarball", installed only into the tarball).
# The files they share beyond the binaries (menu entry, icons, manual pages,
# copyright, changelog) are made by the target vorn_package_files, part of
# every full build.

# cpack and `cmake --install` would otherwise build every target first, the
# tests included; the scripts build what a package holds, and installing
# fails loudly on a file that is missing.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(package_files "${CMAKE_BINARY_DIR}/package-files")
set(linux_resources "${PROJECT_SOURCE_DIR}/resources/linux")

# The fonts' licence in the Debian copyright file's form: every line indented
# by one space, empty lines written as " .".
file(READ "${PROJECT_SOURCE_DIR}/resources/fonts/OFL-Barlow.txt" ofl)
string(FIND "${ofl}" "SIL OPEN FONT LICENSE Version 1.1" ofl_start)
if(ofl_start EQUAL -1)
    message(FATAL_ERROR "resources/fonts/OFL-Barlow.txt does not hold the licence's text")
endif()
string(SUBSTRING "${ofl}" ${ofl_start} -1 ofl)
string(STRIP "${ofl}" ofl)
string(REPLACE "\n" "\n " ofl " ${ofl}")
string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" ofl "${ofl}")
string(REGEX REPLACE "\n [ \t]*\n" "\n .\n" VORN_OFL_TEXT "${ofl}")

# The terms the framework gives the binaries: JUCE 7 is used under the GPLv3;
# JUCE 8 is licensed under the AGPLv3, which then covers the binaries as a
# whole. (Debian's JUCE 9, on Debian testing, is stated as its package states it.)
if(JUCE_FOUND)
    set(juce_origin "Debian's juce-modules-source")
else()
    set(juce_origin "the upstream release")
endif()
if(VORN_JUCE_MAJOR_VERSION LESS 8)
    set(VORN_JUCE_LICENCE_COMMENT "The programs and plug-ins are built against JUCE ${VORN_JUCE_MAJOR_VERSION} (${juce_origin}),
 which is used under the GNU General Public License, version 3.")
elseif(VORN_JUCE_MAJOR_VERSION EQUAL 8)
    set(VORN_JUCE_LICENCE_COMMENT "The programs and plug-ins are built against JUCE 8 (${juce_origin}),
 which is licensed under the GNU Affero General Public License, version 3:
 Vorn's own code below stays GPL-3+, and the binaries as a whole are
 covered by the AGPL-3.")
else()
    set(VORN_JUCE_LICENCE_COMMENT "The programs and plug-ins are built against JUCE ${VORN_JUCE_MAJOR_VERSION} (${juce_origin}),
 under the terms its own copyright file states; Vorn's own code below is GPL-3+.")
endif()

# The processor as users name it, for the tarball's README.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(VORN_PROCESSOR_NAME "arm64")
else()
    set(VORN_PROCESSOR_NAME "x86-64")
endif()

foreach(file copyright changelog README.txt vorn.1 vorn-render.1)
    set(template "${linux_resources}/${file}")
    if(EXISTS "${template}.in")
        set(template "${template}.in")
    endif()
    configure_file("${template}" "${package_files}/${file}" @ONLY)
endforeach()

# Debian wants the changelog and manual pages compressed, without a time
# stamp in the gzip header, so that the same sources make the same package.
set(generated_files "")
foreach(file changelog vorn.1 vorn-render.1)
    add_custom_command(OUTPUT "${package_files}/${file}.gz"
        COMMAND gzip -9nf -k "${package_files}/${file}"
        DEPENDS "${package_files}/${file}"
        VERBATIM)
    list(APPEND generated_files "${package_files}/${file}.gz")
endforeach()

set(icon_sizes 48 128 256)
foreach(size IN LISTS icon_sizes)
    add_custom_command(OUTPUT "${package_files}/vorn-${size}.png"
        COMMAND vorn-logo --icon "${package_files}/vorn-${size}.png" ${size}
        DEPENDS vorn-logo
        VERBATIM)
    list(APPEND generated_files "${package_files}/vorn-${size}.png")
endforeach()

add_custom_target(vorn_package_files ALL DEPENDS ${generated_files})

get_target_property(vst3_bundle Vorn_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(lv2_bundle Vorn_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
# The plug-ins are loaded, never run: their binaries are not executable.
set(bundle_permissions FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The Debian package's files, under the prefix /usr.
install(DIRECTORY "${vst3_bundle}" DESTINATION lib/vst3 COMPONENT deb ${bundle_permissions})
install(DIRECTORY "${lv2_bundle}" DESTINATION lib/lv2 COMPONENT deb ${bundle_permissions})
if(TARGET Vorn_CLAP)
    install(FILES "$<TARGET_FILE:Vorn_CLAP>" DESTINATION lib/clap COMPONENT deb)
    install(FILES "${linux_resources}/lintian-overrides" DESTINATION share/lintian/overrides RENAME vorn COMPONENT deb)
endif()
install(PROGRAMS "$<TARGET_FILE:Vorn_Standalone>" DESTINATION bin RENAME vorn COMPONENT deb)
install(TARGETS vorn-render RUNTIME DESTINATION bin COMPONENT deb)
install(FILES "${linux_resources}/vorn.desktop" DESTINATION share/applications COMPONENT deb)
foreach(size IN LISTS icon_sizes)
    install(FILES "${package_files}/vorn-${size}.png" DESTINATION "share/icons/hicolor/${size}x${size}/apps"
            RENAME vorn.png COMPONENT deb)
endforeach()
install(FILES "${package_files}/vorn.1.gz" "${package_files}/vorn-render.1.gz" DESTINATION share/man/man1 COMPONENT deb)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${package_files}/copyright" "${package_files}/changelog.gz"
        DESTINATION share/doc/vorn COMPONENT deb)

# The tarball's files, in its one top folder.
install(DIRECTORY "${vst3_bundle}" "${lv2_bundle}" DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL ${bundle_permissions})
if(TARGET Vorn_CLAP)
    install(FILES "$<TARGET_FILE:Vorn_CLAP>" DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
endif()
install(PROGRAMS "$<TARGET_FILE:Vorn_Standalone>" DESTINATION . RENAME vorn COMPONENT tarball EXCLUDE_FROM_ALL)
install(TARGETS vorn-render RUNTIME DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
install(PROGRAMS "${linux_resources}/install.sh" DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
install(FILES "${linux_resources}/vorn.desktop" "${package_files}/README.txt" "${PROJECT_SOURCE_DIR}/LICENSE"
        DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
install(FILES "${package_files}/vorn-256.png" DESTINATION . RENAME vorn.png COMPONENT tarball EXCLUDE_FROM_ALL)
install(FILES "${package_files}/vorn.1" "${package_files}/vorn-render.1" DESTINATION man COMPONENT tarball EXCLUDE_FROM_ALL)
install(FILES "${PROJECT_SOURCE_DIR}/resources/fonts/OFL-Barlow.txt" "${PROJECT_SOURCE_DIR}/resources/fonts/OFL-BarlowCondensed.txt"
        DESTINATION fonts COMPONENT tarball EXCLUDE_FROM_ALL)

# The Debian package takes its dependencies from the binaries' libraries,
# through dpkg-shlibdeps: elsewhere (Fedora, Arch) only the tarball is made.
find_program(VORN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VORN_DPKG_SHLIBDEPS)
    set(CPACK_GENERATOR DEB TGZ)
else()
    set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VENDOR "OKU Laboratories")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "OKU Laboratories <support@${VORN_WEBSITE_HOST}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio effect applying the fixed Vorn curve, with a Skimming blend")
set(CPACK_PACKAGE_DESCRIPTION
"Vorn runs audio through the fixed Vorn curve (forty peak sections and a
120 Hz high-pass) and blends the result with the dry signal by the Skimming
amount, which glides to each new setting over 20 ms. An Output level trims
the result, a clip lamp lights near full scale, and two A/B slots keep two
settings side by side.

This package holds Vorn as a VST3, an LV2 and a CLAP plug-in, as a program
of its own for ALSA and JACK (vorn), and vorn-render, which runs audio files
through the same processor.")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VORN_WEBSITE_URL}/plugins/vorn")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Read by cpack for each generator in turn: which component and prefix.
set(CPACK_VORN_BINARY_DIR "${CMAKE_BINARY_DIR}")
set(CPACK_VORN_TARBALL_NAME "Vorn-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/VornCPackGenerators.cmake")

# What cpack makes, for the package tests.
set(VORN_TARBALL_FILE_NAME "${CPACK_VORN_TARBALL_NAME}.tar.gz")
if(VORN_DPKG_SHLIBDEPS)
    # Debian's name for the processor the binaries are built for.
    if(NOT CMAKE_CROSSCOMPILING)
        execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE VORN_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
    elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
        set(VORN_DEB_ARCHITECTURE arm64)
    elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
        set(VORN_DEB_ARCHITECTURE amd64)
    else()
        message(FATAL_ERROR "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${VORN_DEB_ARCHITECTURE}")
    set(VORN_DEB_FILE_NAME "vorn_${PROJECT_VERSION}_${VORN_DEB_ARCHITECTURE}.deb")
endif()

include(CPack)
