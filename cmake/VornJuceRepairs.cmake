# Repairs in the framework's plug-in wrappers, made in copies of their
# sources in the build folder, which the format's target compiles in place
# of the originals. Each repair replaces one exact passage; where a framework
# version no longer holds it, the build says so and goes on unrepaired.
#
# Both faults were found by fuzzing the states hosts hand the plug-in, and
# both sit in the wrappers' own framing, before Vorn's code sees the state
# (JUCE 7.0.5 to 9.0.2 alike):
#
# - VST3: the wrapper keeps a little data of its own at the end of the state
#   it saves, with its size just before it, and trusts that size on loading:
#   a damaged size sends its reads outside the state and hands the processor
#   a wrong length. It reads that data with the framework's value tree
#   reader, which trusts the counts inside it: a damaged count asks for
#   gigabytes, or loops for billions of rounds.
# - LV2: the state string carries the framework's base64, whose leading size
#   is trusted: a damaged size asks for any amount of memory, and the failed
#   allocation ends the host's process.
#
# The repaired copies refuse such a state as a whole, as the processor
# refuses a damaged tree: the plug-in keeps its settings. Of the VST3
# wrapper's own data, the repaired copy takes only what the wrapper writes
# (its bypass switch off or on), and leaves the switch as it is otherwise.

# Replaces each flawed passage by the repaired one after it (ARGN holds the
# names of the variables that hold them, in pairs: passages hold semicolons,
# which a list of the passages themselves would split) in the wrapper of FORMAT, which sits in LEGACY_FILE (a path in the
# plug-in client module) up to JUCE 7 and in the module's own source for the
# format from JUCE 8 on.
function(vorn_repair_wrapper format legacy_file)
    set(module_target juce_audio_plugin_client_${format})
    if(NOT TARGET ${module_target})
        return()
    endif()

    get_target_property(sources ${module_target} INTERFACE_SOURCES)
    set(entry "${sources}")
    list(FILTER entry INCLUDE REGEX "juce_audio_plugin_client_${format}\\.cpp$")
    list(LENGTH entry entries)
    if(NOT entries EQUAL 1)
        message(WARNING "The framework's ${format} wrapper source was not found; its state repair is not made.")
        return()
    endif()
    get_filename_component(client_dir "${entry}" DIRECTORY)

    set(copies "${CMAKE_BINARY_DIR}/juce-repaired/${format}")
    if(EXISTS "${client_dir}/${legacy_file}")
        set(wrapper "${client_dir}/${legacy_file}")
        set(copy "${copies}/${legacy_file}")
        # Its relative includes ("../utility/...") are found from its folder.
        get_filename_component(include_dir "${wrapper}" DIRECTORY)
    else()
        set(wrapper "${entry}")
        get_filename_component(entry_name "${entry}" NAME)
        set(copy "${copies}/${entry_name}")
        set(include_dir "${client_dir}")
    endif()

    file(READ "${wrapper}" code)
    set(passages ${ARGN})
    list(LENGTH passages count)
    math(EXPR last "${count} - 1")
    foreach(index RANGE 0 ${last} 2)
        math(EXPR next "${index} + 1")
        list(GET passages ${index} flawed_name)
        list(GET passages ${next} repaired_name)
        set(flawed "${${flawed_name}}")
        set(repaired "${${repaired_name}}")
        string(FIND "${code}" "${flawed}" at)
        if(at EQUAL -1)
            message(WARNING "The framework's ${format} wrapper (${wrapper}) no longer holds a passage Vorn's repairs "
                            "replace (cmake/VornJuceRepairs.cmake): check whether this framework still trusts the "
                            "sizes and counts it reads from a saved state. The wrapper is left as it is.")
            return()
        endif()
        string(REPLACE "${flawed}" "${repaired}" code "${code}")
    endforeach()

    # Written only when it changes, so that a new configure rebuilds nothing.
    file(WRITE "${copy}.new" "${code}")
    configure_file("${copy}.new" "${copy}" COPYONLY)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${wrapper}")

    if(wrapper STREQUAL entry)
        set(new_entry "${copy}")
    else()
        get_filename_component(entry_name "${entry}" NAME)
        set(new_entry "${copies}/${entry_name}")
        configure_file("${entry}" "${new_entry}" COPYONLY)
    endif()

    list(TRANSFORM sources REPLACE "^.*juce_audio_plugin_client_${format}\\.cpp$" "${new_entry}")
    set_property(TARGET ${module_target} PROPERTY INTERFACE_SOURCES "${sources}")
    target_include_directories(${module_target} INTERFACE "${include_dir}")
endfunction()

function(vorn_repair_juce_wrappers)
    set(vst3_size_flawed [[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);]])
    set(vst3_size_repaired [[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // Repaired for Vorn: the private data and the two sizes around
                // it must fit in the state, or the state is damaged.
                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                    return;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);]])
    set(vst3_private_flawed [[
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));]])
    set(vst3_private_repaired [[
                // Repaired for Vorn: the value tree reader trusts the counts in
                // its data, so only what this wrapper writes is read.
                for (const auto bypassed : { false, true })
                {
                    MemoryOutputStream written;
                    ValueTree privateData (kJucePrivateDataIdentifier);
                    privateData.setProperty ("Bypass", var (bypassed), nullptr);
                    privateData.writeToStream (written);

                    if (written.getDataSize() == static_cast<size_t> (sizeInBytes)
                        && std::memcmp (written.getData(), data, written.getDataSize()) == 0)
                        setBypassed (bypassed);
                }]])
    set(lv2_base64_flawed [[
        String text (static_cast<const char*> (data), (size_t) size);
        MemoryBlock block;
        block.fromBase64Encoding (text);]])
    set(lv2_base64_repaired [[
        String text (static_cast<const char*> (data), (size_t) size);

        // Repaired for Vorn: the size before the '.' must be a number of
        // bytes that the characters after it can hold (six bits each), or
        // the state is damaged.
        const auto dot = text.indexOfChar ('.');
        const auto declaredSize = text.substring (0, dot);
        if (dot <= 0 || dot > 10 || ! declaredSize.containsOnly ("0123456789")
            || declaredSize.getLargeIntValue() > (int64) (text.length() - dot) * 3 / 4 + 3)
            return LV2_STATE_ERR_UNKNOWN;

        MemoryBlock block;
        block.fromBase64Encoding (text);]])
    vorn_repair_wrapper(VST3 "VST3/juce_VST3_Wrapper.cpp"
        vst3_size_flawed vst3_size_repaired vst3_private_flawed vst3_private_repaired)
    vorn_repair_wrapper(LV2 "LV2/juce_LV2_Client.cpp" lv2_base64_flawed lv2_base64_repaired)
endfunction()
