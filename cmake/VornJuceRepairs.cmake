# A repair in the framework's VST3 wrapper, made in a copy of its source in
# the build folder, which the VST3 target compiles in place of the original.
#
# The wrapper keeps a little data of its own at the end of the state it saves
# (JUCE 7.0.5 to 9.0.2 alike), with its size just before it. On loading, it
# reads that size from the state and trusts it: a damaged size sends its next
# reads outside the state and hands the processor a wrong length (found by
# fuzzing the VST3 state). The repaired copy refuses such a state as a whole,
# as the processor refuses a damaged tree: the plug-in keeps its settings.
function(vorn_repair_vst3_wrapper)
    if(NOT TARGET juce_audio_plugin_client_VST3)
        return()
    endif()

    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    set(entry "${sources}")
    list(FILTER entry INCLUDE REGEX "juce_audio_plugin_client_VST3\\.cpp$")
    list(LENGTH entry entries)
    if(NOT entries EQUAL 1)
        message(WARNING "The framework's VST3 wrapper source was not found; its saved-state repair is not made.")
        return()
    endif()
    get_filename_component(client_dir "${entry}" DIRECTORY)

    # Up to JUCE 7 the wrapper sits in a file of its own, which the module's
    # VST3 source includes; from JUCE 8 on it is that source.
    if(EXISTS "${client_dir}/VST3/juce_VST3_Wrapper.cpp")
        set(wrapper "${client_dir}/VST3/juce_VST3_Wrapper.cpp")
        set(copy "${CMAKE_BINARY_DIR}/juce-repaired/VST3/juce_VST3_Wrapper.cpp")
        # Its own includes ("../utility/...") are found from here.
        set(include_dir "${client_dir}/VST3")
    else()
        set(wrapper "${entry}")
        set(copy "${CMAKE_BINARY_DIR}/juce-repaired/juce_audio_plugin_client_VST3.cpp")
        set(include_dir "${client_dir}")
    endif()

    file(READ "${wrapper}" code)
    set(flawed [[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);]])
    set(repaired [[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // Repaired for Vorn: the private data and the two sizes around
                // it must fit in the state, or the state is damaged.
                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                    return;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);]])
    string(FIND "${code}" "${flawed}" at)
    if(at EQUAL -1)
        message(WARNING "The framework's VST3 wrapper (${wrapper}) no longer holds the code the saved-state repair "
                        "replaces: check whether this framework still trusts the private data's size.")
        return()
    endif()
    string(REPLACE "${flawed}" "${repaired}" code "${code}")

    # Written only when it changes, so that a new configure rebuilds nothing.
    file(WRITE "${copy}.new" "${code}")
    configure_file("${copy}.new" "${copy}" COPYONLY)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${wrapper}")

    if(wrapper STREQUAL entry)
        set(new_entry "${copy}")
    else()
        set(new_entry "${CMAKE_BINARY_DIR}/juce-repaired/juce_audio_plugin_client_VST3.cpp")
        configure_file("${entry}" "${new_entry}" COPYONLY)
    endif()

    list(TRANSFORM sources REPLACE "^.*juce_audio_plugin_client_VST3\\.cpp$" "${new_entry}")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${sources}")
    target_include_directories(juce_audio_plugin_client_VST3 INTERFACE "${include_dir}")
endfunction()
