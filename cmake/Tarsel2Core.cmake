# The product's layers, each a static library of its own folder, and JUCE
# below them, compiled once:
#
#   tarsel2_juce_audio   JUCE core, audio basics, audio formats, dsp
#   tarsel2_juce_gui     the rest of JUCE the product uses, on top of it
#   tarsel2_dsp          dsp/         on tarsel2_juce_audio only
#   tarsel2_platform     platform/    on JUCE
#   tarsel2_framework    framework/   on dsp, platform
#   tarsel2_ui           ui/          on framework and the embedded resources
#   tarsel2_effect       effect/      on dsp, framework, ui and the resources
#   tarsel2_editor       editor/      on effect, ui
#   tarsel2_core         all of the product, what the plug-ins link
#
# A layer includes only what its own library links: a GUI header in dsp/, or
# an effect header in ui/, does not build.

# The JUCE configuration, the same for every module and every dependant.
set(TARSEL2_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
    # Codecs and zlib come from the system libraries (see PkgConfig::CODECS).
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    # HTTP goes through libcurl (the news service), linked with juce_core.
    JUCE_USE_CURL=1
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
    JUCE_MODAL_LOOPS_PERMITTED=1
    # Assertions stay on in the sanitizer builds, where a failed one fails the
    # test that hit it (see tests/support/TestMain.cpp).
    $<$<BOOL:${TARSEL2_SANITIZE}>:JUCE_LOG_ASSERTIONS=1>
    $<$<BOOL:${TARSEL2_SANITIZE}>:JUCE_FORCE_DEBUG=1>)

add_subdirectory(${CMAKE_SOURCE_DIR}/cmake/juce/audio ${CMAKE_BINARY_DIR}/juce_audio)
add_subdirectory(${CMAKE_SOURCE_DIR}/cmake/juce/gui ${CMAKE_BINARY_DIR}/juce_gui)

configure_file(${CMAKE_SOURCE_DIR}/cmake/ProductInfo.h.in
               ${CMAKE_BINARY_DIR}/generated/ProductInfo.h @ONLY)
add_library(tarsel2_identity INTERFACE)
target_include_directories(tarsel2_identity INTERFACE ${CMAKE_BINARY_DIR}/generated)

add_subdirectory(${CMAKE_SOURCE_DIR}/resources ${CMAKE_BINARY_DIR}/resources)

# An include root that holds one folder of the repository only, as a link:
# headers are named "dsp/Filters.h" and so on, and a target sees the folders
# whose roots it has, no others.
function(tarsel2_folder_root folder out_var)
    set(_root ${CMAKE_BINARY_DIR}/folder_roots/${folder})
    file(MAKE_DIRECTORY ${_root})
    if(NOT EXISTS ${_root}/${folder})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${_root}/${folder} SYMBOLIC)
    endif()
    set(${out_var} ${_root} PARENT_SCOPE)
endfunction()

# One layer: the sources of its folder, our warnings, its folder root.
function(tarsel2_add_layer target folder)
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    if(_sources)
        add_library(${target} STATIC ${_sources})
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
        set(_scope PUBLIC)
    else()
        add_library(${target} INTERFACE)
        set(_scope INTERFACE)
    endif()
    tarsel2_folder_root(${folder} _root)
    target_include_directories(${target} ${_scope} ${_root})
    target_link_libraries(${target} ${_scope} ${ARGN})
endfunction()

tarsel2_add_layer(tarsel2_dsp       dsp       tarsel2_juce_audio)
tarsel2_add_layer(tarsel2_platform  platform  tarsel2_juce_gui)
tarsel2_add_layer(tarsel2_framework framework tarsel2_dsp tarsel2_platform)
tarsel2_add_layer(tarsel2_ui        ui        tarsel2_framework tarsel2_resources)
tarsel2_add_layer(tarsel2_effect    effect    tarsel2_dsp tarsel2_framework tarsel2_ui tarsel2_resources tarsel2_identity)
tarsel2_add_layer(tarsel2_editor    editor    tarsel2_effect tarsel2_ui)

# The processor's createEditor lives with the editor, which in turn builds on
# the processor: whoever links the effect links the editor's code too (link
# only: the effect's sources still cannot include an editor header).
target_link_libraries(tarsel2_effect INTERFACE "$<LINK_ONLY:tarsel2_editor>")

add_library(tarsel2_core INTERFACE)
target_link_libraries(tarsel2_core INTERFACE tarsel2_editor tarsel2_effect)
