# Fuzz targets: every place where outside bytes or text enter Vorn. Each
# target is one function that feeds an input in and checks what must hold
# afterwards. With VORN_FUZZ (clang), each becomes a libFuzzer program,
# vorn_fuzz_<target>; in every build, the replay programs run each target on
# the inputs kept in tests/fuzz (reproducers of found faults, and a slice of
# each corpus) as ordinary tests.
set(VORN_FUZZ_DIR "${CMAKE_CURRENT_LIST_DIR}")

# Targets that reach Vorn's code in this process.
set(VORN_FUZZ_LOCAL_TARGETS state readout_text render_options audio_file)
if(TARGET Vorn_Standalone AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND VORN_FUZZ_LOCAL_TARGETS standalone_settings)
endif()
set(VORN_FUZZ_SOURCES_state StateFuzzTarget.cpp ProcessorChecks.cpp)
set(VORN_FUZZ_SOURCES_readout_text ReadoutTextFuzzTarget.cpp)
set(VORN_FUZZ_SOURCES_render_options RenderOptionsFuzzTarget.cpp)
set(VORN_FUZZ_SOURCES_audio_file AudioFileFuzzTarget.cpp)
set(VORN_FUZZ_SOURCES_standalone_settings StandaloneSettingsFuzzTarget.cpp ProcessorChecks.cpp)

# Targets that load this build's bundles in a host.
set(VORN_FUZZ_HOSTED_TARGETS vst3_state)
if(TARGET Vorn_LV2)
    list(APPEND VORN_FUZZ_HOSTED_TARGETS lv2_state)
endif()
if(TARGET Vorn_CLAP AND (CMAKE_SYSTEM_NAME STREQUAL "Linux" OR WIN32))
    list(APPEND VORN_FUZZ_HOSTED_TARGETS clap_state)
endif()
set(VORN_FUZZ_SOURCES_vst3_state Vst3StateFuzzTarget.cpp HostedChecks.cpp ../HostedPlugin.cpp)
set(VORN_FUZZ_SOURCES_lv2_state Lv2StateFuzzTarget.cpp HostedChecks.cpp ../HostedPlugin.cpp)
set(VORN_FUZZ_SOURCES_clap_state ClapStateFuzzTarget.cpp ../ClapHost.cpp)

function(vorn_fuzz_sources_of out)
    set(sources "")
    foreach(target ${ARGN})
        foreach(source ${VORN_FUZZ_SOURCES_${target}})
            if(IS_ABSOLUTE "${source}")
                list(APPEND sources "${source}")
            else()
                list(APPEND sources "${VORN_FUZZ_DIR}/${source}")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES sources)
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# What a program running hosted targets needs: JUCE's hosts, the bundles
# under test (built by this build), the CLAP host and headers.
function(vorn_fuzz_use_hosts program)
    # The hosts' programs have none of Vorn's code but its checks of text,
    # compiled with their own JUCE.
    target_include_directories(${program} PRIVATE "${VORN_FUZZ_DIR}" "${VORN_FUZZ_DIR}/..")
    target_link_libraries(${program} PRIVATE vorn_plugin_host vorn_state)
    target_compile_options(${program} PRIVATE ${VORN_WARNING_FLAGS})
    add_dependencies(${program} Vorn_VST3)
    get_target_property(lv2_uri Vorn JUCE_LV2URI)
    target_compile_definitions(${program} PRIVATE VORN_VST3_BINARY="$<TARGET_FILE:Vorn_VST3>" VORN_LV2_URI="${lv2_uri}")
    if(TARGET Vorn_LV2)
        add_dependencies(${program} Vorn_LV2)
        target_compile_definitions(${program} PRIVATE VORN_LV2_BINARY="$<TARGET_FILE:Vorn_LV2>")
    endif()
    if("clap_state" IN_LIST VORN_FUZZ_HOSTED_TARGETS)
        add_dependencies(${program} Vorn_CLAP)
        target_link_libraries(${program} PRIVATE clap-core)
        target_compile_definitions(${program} PRIVATE VORN_CLAP_BINARY="$<TARGET_FILE:Vorn_CLAP>")
    endif()
endfunction()

function(vorn_fuzz_use_shared_code program)
    vorn_link_shared_code(${program})
    target_link_libraries(${program} PRIVATE vorn_render_core)
    target_include_directories(${program} PRIVATE "${VORN_FUZZ_DIR}")
endfunction()

# The replay programs, in every build that has the tests.
function(vorn_add_fuzz_replay_tests)
    vorn_fuzz_sources_of(local_sources ${VORN_FUZZ_LOCAL_TARGETS})
    add_executable(vorn_fuzz_replay_tests ${VORN_FUZZ_DIR}/../TestMain.cpp ${VORN_FUZZ_DIR}/FuzzReplayTest.cpp
                   ${VORN_FUZZ_DIR}/FuzzTarget.cpp ${local_sources})
    vorn_fuzz_use_shared_code(vorn_fuzz_replay_tests)
    target_link_libraries(vorn_fuzz_replay_tests PRIVATE GTest::gtest)
    target_compile_definitions(vorn_fuzz_replay_tests PRIVATE VORN_FUZZ_DATA_DIR="${VORN_FUZZ_DIR}")
    vorn_add_tests(vorn_fuzz_replay_tests LABEL unit)
endfunction()

function(vorn_add_fuzz_host_replay_tests)
    vorn_fuzz_sources_of(hosted_sources ${VORN_FUZZ_HOSTED_TARGETS})
    add_executable(vorn_fuzz_host_replay_tests ${VORN_FUZZ_DIR}/../TestMain.cpp ${VORN_FUZZ_DIR}/FuzzReplayTest.cpp
                   ${VORN_FUZZ_DIR}/FuzzTarget.cpp ${hosted_sources})
    vorn_fuzz_use_hosts(vorn_fuzz_host_replay_tests)
    target_link_libraries(vorn_fuzz_host_replay_tests PRIVATE GTest::gtest)
    target_compile_definitions(vorn_fuzz_host_replay_tests PRIVATE VORN_FUZZ_DATA_DIR="${VORN_FUZZ_DIR}")
    vorn_add_tests(vorn_fuzz_host_replay_tests ENVIRONMENT "HOME=${VORN_TEST_HOME}" LABEL host)
endfunction()

# The libFuzzer programs (VORN_FUZZ builds only).
function(vorn_add_fuzzers)
    set(all_fuzzers "")
    foreach(target ${VORN_FUZZ_LOCAL_TARGETS} ${VORN_FUZZ_HOSTED_TARGETS})
        set(program vorn_fuzz_${target})
        vorn_fuzz_sources_of(sources ${target})
        add_executable(${program} ${VORN_FUZZ_DIR}/FuzzerEntry.cpp ${VORN_FUZZ_DIR}/FuzzTarget.cpp ${sources})
        target_compile_definitions(${program} PRIVATE VORN_FUZZ_TARGET_NAME="${target}")
        target_link_options(${program} PRIVATE -fsanitize=fuzzer)
        if(target IN_LIST VORN_FUZZ_HOSTED_TARGETS)
            vorn_fuzz_use_hosts(${program})
        else()
            vorn_fuzz_use_shared_code(${program})
        endif()
        list(APPEND all_fuzzers ${program})
    endforeach()
    add_custom_target(vorn_fuzzers DEPENDS ${all_fuzzers})
    string(REPLACE ";" " " names "${VORN_FUZZ_LOCAL_TARGETS};${VORN_FUZZ_HOSTED_TARGETS}")
    file(WRITE "${CMAKE_BINARY_DIR}/fuzz-targets.txt" "${names}\n")
endfunction()
