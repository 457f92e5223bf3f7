# What the plug-in binaries get beyond what juce_add_plugin gives them:
# only their format's entry points exported, unused code left out, the VST3
# wrapper's allocation-free channel mapping, and the LV2 bundle's class and
# licence.

include("${CMAKE_CURRENT_LIST_DIR}/VornVst3CommonBackport.cmake")

# Each format's entry points: all that its binary exports on Linux (and, for
# VST3 and CLAP, on Windows, where the wrappers mark these for export: the
# VST3 there exports InitDll and ExitDll in place of ModuleEntry and
# ModuleExit).
set(VORN_EXPORTS_VST3 GetPluginFactory ModuleEntry ModuleExit)
set(VORN_EXPORTS_VST3_WINDOWS ExitDll GetPluginFactory InitDll)
set(VORN_EXPORTS_LV2 lv2_descriptor lv2ui_descriptor)
set(VORN_EXPORTS_CLAP clap_entry)

# Exports exactly the given symbols from a shared-library target and nothing
# else. The compiler's hidden visibility already keeps JUCE and Vorn inside;
# this also keeps in the template code that the C++ standard library's headers
# mark as visible, so the plug-in cannot clash with, or bind to, another copy
# of it in the host's process.
function(vorn_export_only target)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map")
    list(JOIN ARGN "; " symbols)
    file(CONFIGURE OUTPUT "${script}" CONTENT "{\n  global: ${symbols};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

# Compiles every function and datum into a section of its own and lets the
# linker drop the ones a binary never reaches (JUCE's modules compile as a few
# large translation units, most of which a plug-in does not use), and strips
# release binaries of their symbol tables.
function(vorn_link_lean target)
    target_link_options(${target} PRIVATE
        "LINKER:--gc-sections"
        "$<$<CONFIG:Release,MinSizeRel>:LINKER:--strip-all>")
endfunction()

# The binaries' places inside their bundles and their exports, for the scripts
# that check a build (source BUILD/plugin-binaries.env), so that none of them
# spells out a path that depends on the processor or the framework.
function(vorn_write_plugin_binaries_file shared_code_target)
    set(content "")
    if(TARGET ${shared_code_target}_VST3)
        get_target_property(vst3_dir ${shared_code_target}_VST3 LIBRARY_OUTPUT_DIRECTORY)
        string(REGEX MATCH "Contents/[^/]+$" vst3_contents "${vst3_dir}")
        set(vst3_exports ${VORN_EXPORTS_VST3})
        if(WIN32)
            set(vst3_exports ${VORN_EXPORTS_VST3_WINDOWS})
        endif()
        list(JOIN vst3_exports " " vst3_exports)
        set(VORN_VST3_IN_BUNDLE "${vst3_contents}/$<TARGET_FILE_NAME:${shared_code_target}_VST3>" PARENT_SCOPE)
        string(APPEND content "VORN_VST3_IN_BUNDLE=${vst3_contents}/$<TARGET_FILE_NAME:${shared_code_target}_VST3>\n"
                              "VORN_VST3_EXPORTS=\"${vst3_exports}\"\n")
    endif()
    if(TARGET ${shared_code_target}_LV2)
        list(JOIN VORN_EXPORTS_LV2 " " lv2_exports)
        set(VORN_LV2_IN_BUNDLE "$<TARGET_FILE_NAME:${shared_code_target}_LV2>" PARENT_SCOPE)
        string(APPEND content "VORN_LV2_IN_BUNDLE=$<TARGET_FILE_NAME:${shared_code_target}_LV2>\n"
                              "VORN_LV2_EXPORTS=\"${lv2_exports}\"\n")
    endif()
    if(TARGET ${shared_code_target}_CLAP)
        list(JOIN VORN_EXPORTS_CLAP " " clap_exports)
        string(APPEND content "VORN_CLAP_EXPORTS=\"${clap_exports}\"\n")
    endif()
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/plugin-binaries.env" CONTENT "${content}")
endfunction()

function(vorn_finish_plugin_binaries shared_code_target)
    # GNU ld links both Linux and MinGW binaries; on Windows the plug-in's
    # exports are already only the functions the VST3 wrapper marks for export.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" OR MINGW)
        target_compile_options(${shared_code_target} PRIVATE -ffunction-sections -fdata-sections)

        foreach(format VST3 LV2 CLAP Standalone)
            set(target ${shared_code_target}_${format})
            if(TARGET ${target})
                target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
                vorn_link_lean(${target})
            endif()
        endforeach()
    endif()

    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        if(TARGET ${shared_code_target}_VST3)
            vorn_export_only(${shared_code_target}_VST3 ${VORN_EXPORTS_VST3})
        endif()
        if(TARGET ${shared_code_target}_LV2)
            vorn_export_only(${shared_code_target}_LV2 ${VORN_EXPORTS_LV2})
        endif()
        if(TARGET ${shared_code_target}_CLAP)
            vorn_export_only(${shared_code_target}_CLAP ${VORN_EXPORTS_CLAP})
        endif()
    endif()

    vorn_write_plugin_binaries_file(${shared_code_target})
    set(VORN_VST3_IN_BUNDLE "${VORN_VST3_IN_BUNDLE}" PARENT_SCOPE)
    set(VORN_LV2_IN_BUNDLE "${VORN_LV2_IN_BUNDLE}" PARENT_SCOPE)

    if(TARGET ${shared_code_target}_VST3)
        vorn_backport_vst3_common(backport_include_dir)
        if(backport_include_dir)
            target_include_directories(${shared_code_target}_VST3 BEFORE PRIVATE "${backport_include_dir}")
        endif()
    endif()

    if(TARGET ${shared_code_target}_LV2)
        get_target_property(plugin_uri ${shared_code_target} JUCE_LV2URI)
        # Runs after JUCE's own step, which writes the bundle's Turtle files.
        add_custom_command(TARGET ${shared_code_target}_LV2 POST_BUILD
            COMMAND "${CMAKE_COMMAND}"
                "-DBUNDLE_DIR=$<TARGET_FILE_DIR:${shared_code_target}_LV2>"
                "-DPLUGIN_URI=${plugin_uri}"
                -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VornLv2Turtle.cmake"
            VERBATIM)
        # A change to the step relinks the plug-in, so that the step runs again.
        set_property(TARGET ${shared_code_target}_LV2 APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VornLv2Turtle.cmake")
    endif()
endfunction()
