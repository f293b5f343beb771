# tarsel2_core: the product's own code (framework, dsp, effect, ui, editor,
# platform) and the JUCE modules, compiled once. Every plug-in format, tool,
# test and benchmark links this one library.

configure_file(${CMAKE_SOURCE_DIR}/cmake/ProductInfo.h.in
               ${CMAKE_BINARY_DIR}/generated/ProductInfo.h @ONLY)

add_subdirectory(${CMAKE_SOURCE_DIR}/resources ${CMAKE_BINARY_DIR}/resources)

file(GLOB_RECURSE TARSEL2_CORE_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/framework/*.cpp
    ${CMAKE_SOURCE_DIR}/dsp/*.cpp
    ${CMAKE_SOURCE_DIR}/effect/*.cpp
    ${CMAKE_SOURCE_DIR}/ui/*.cpp
    ${CMAKE_SOURCE_DIR}/editor/*.cpp
    ${CMAKE_SOURCE_DIR}/platform/*.cpp)

add_library(tarsel2_core STATIC ${TARSEL2_CORE_SOURCES})

target_include_directories(tarsel2_core PUBLIC
    ${CMAKE_SOURCE_DIR}
    ${CMAKE_BINARY_DIR}/generated)

# The modules are linked privately so that their sources compile here only;
# their include paths and settings are re-exported below for the dependants.
target_link_libraries(tarsel2_core
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_dsp
    PUBLIC
        juce_vst2_sdk
        tarsel2_resources
        PkgConfig::CODECS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        juce::juce_recommended_config_flags)

target_compile_definitions(tarsel2_core PUBLIC
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
    # Codecs and zlib come from the system libraries (see PkgConfig::CODECS).
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # The render host and the integration tests load the built plug-ins through
    # JUCE's own hosting; JUCE keeps its hosting and wrapper code apart. VST 2
    # hosting compiles against the same FST-backed headers as the VST2 wrapper.
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    # The VST3 does not claim to replace the VST2, and its class id stays the one
    # built from the manufacturer and plug-in codes. Claiming it would make the
    # VST3 wrapper parse host state that starts with "VstW" or "CcnK" as a VST 2
    # bank: JUCE 7.0.5 reads that bank's header and chunk size without checking
    # them against the stream's length (an out-of-bounds read on a short or
    # hostile stream), and it needs the bank layout header that FST does not
    # declare. Hosts keep VST2 and VST3 sessions apart instead.
    JUCE_VST3_CAN_REPLACE_VST2=0
    # Only the tests pump the message loop by hand; the product never runs a
    # modal loop, but the modules are compiled once for everybody.
    JUCE_MODAL_LOOPS_PERMITTED=1)

# Re-export what the module sources were compiled with, so that the wrappers,
# tests and tools see exactly the same JUCE configuration.
set_property(TARGET tarsel2_core APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES
    $<TARGET_PROPERTY:tarsel2_core,INCLUDE_DIRECTORIES>)
set_property(TARGET tarsel2_core APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS
    $<TARGET_PROPERTY:tarsel2_core,COMPILE_DEFINITIONS>)

# Warnings for our own sources only; the JUCE module sources compiled here are
# not ours to fix.
set_source_files_properties(${TARSEL2_CORE_SOURCES} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow")
