# Vorn's code, in libraries by concern. Each is an INTERFACE library that
# carries its sources and its dependencies on the others: the shared-code
# target that every plug-in format, the tools and the tests link compiles
# them once, with the framework's settings; a program that has a JUCE of its
# own instead (the test hosts) compiles the ones it needs with that one's.
#
#   vorn_curve      the curve, its stages and section banks, and the kernel
#   vorn_state      the saved state's gates: XML, UTF-8, numbers and base64 text
#   vorn_gui        the editor's widgets, drawn in code
#   vorn_editor     the editor
#   vorn_processor  the processor: parameters, mix, state and slots
#   vorn_formats    what the formats need beyond the framework's wrappers
#                   (the Standalone's settings file; the CLAP and Standalone
#                   entry points go into their own format's target)

function(vorn_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
    add_library(${name} INTERFACE)
    target_sources(${name} INTERFACE ${arg_SOURCES})
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/source")
    if(arg_LINKS)
        target_link_libraries(${name} INTERFACE ${arg_LINKS})
    endif()
    # Warnings apply to our own code only, not to the framework's module
    # sources that compile into the same targets.
    set_source_files_properties(${arg_SOURCES} PROPERTIES COMPILE_OPTIONS "${VORN_WARNING_FLAGS}")
endfunction()

vorn_add_library(vorn_curve SOURCES
    source/curve/VornCurve.cpp
    source/curve/AnalogDesign.cpp
    source/curve/SwitchingCurve.cpp
    source/curve/CurveStage.cpp
    source/curve/BandStage.cpp
    source/curve/BlueStage.cpp
    source/curve/RedStage.cpp
    source/curve/FilterSectionBank.cpp
    source/curve/SilenceScan.cpp
    source/curve/PortableCoefficients.cpp
    source/curve/kernel/SectionPipeline.cpp
    source/curve/kernel/SectionPipelineBaseline.cpp
    source/curve/kernel/SectionPipelineAvx2.cpp
    source/curve/kernel/SectionPipelineAvx512.cpp)
include("${CMAKE_CURRENT_LIST_DIR}/VornKernelPaths.cmake")
vorn_add_kernel_path_flags(source/curve/kernel/SectionPipelineAvx2.cpp AVX2)
vorn_add_kernel_path_flags(source/curve/kernel/SectionPipelineAvx512.cpp AVX512)

vorn_add_library(vorn_state SOURCES
    source/state/WellFormedXml.cpp
    source/state/Utf8Text.cpp
    source/state/NumberText.cpp
    source/state/Base64Text.cpp)

vorn_add_library(vorn_gui
    SOURCES
        source/gui/SharedFonts.cpp
        source/gui/LookAndFeel.cpp
        source/gui/Background.cpp
        source/gui/Logo.cpp
        source/gui/Knob.cpp
        source/gui/Readout.cpp
        source/gui/ClipLed.cpp
        source/gui/HeaderButton.cpp
        source/gui/CurveModeBadge.cpp
        source/gui/HotSpot.cpp
    LINKS vorn_state)

vorn_add_library(vorn_editor SOURCES source/editor/VornAudioProcessorEditor.cpp LINKS vorn_gui)

vorn_add_library(vorn_processor
    SOURCES source/processor/VornAudioProcessor.cpp
    LINKS vorn_curve vorn_state vorn_editor)

vorn_add_library(vorn_formats SOURCES source/formats/StandaloneSettings.cpp LINKS vorn_state)
