# JUCE's modules are compiled into every target that links them. The plug-in
# target compiles its own copy (with the plug-in client); everything else,
# the programs that host the built bundles included, shares this one static
# copy, and our layer libraries see only its headers.
# juce_audio_formats: the renderer reads and writes WAV and AIFF.
set(QO_JUCE_MODULES juce::juce_audio_processors juce::juce_audio_formats juce::juce_gui_basics)
set(QO_JUCE_DEFINITIONS JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)

add_library(qo_juce STATIC)
target_link_libraries(qo_juce
    PRIVATE ${QO_JUCE_MODULES}
    PUBLIC juce::juce_recommended_config_flags)
target_compile_definitions(qo_juce PUBLIC ${QO_JUCE_DEFINITIONS})
# Hosting is compiled in only where a host of ours is built, and costs the
# other builds nothing. Windows hosts load the VST3 alone.
if(QO_HOST_TESTS)
    target_compile_definitions(qo_juce PUBLIC JUCE_PLUGINHOST_VST3=1 $<$<NOT:$<BOOL:${WIN32}>>:JUCE_PLUGINHOST_LV2=1>)
endif()

# Debian's JUCE links the system libpng and libjpeg, but only into targets
# made by its own juce_add_* functions; plain targets must ask for them.
# (The Windows build sets its own list in cmake/Mingw.cmake.)
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    set(QO_JUCE_SYSTEM_LIBS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
target_link_libraries(qo_juce PUBLIC ${QO_JUCE_SYSTEM_LIBS})

add_library(qo_juce_headers INTERFACE)
target_include_directories(qo_juce_headers SYSTEM INTERFACE
    $<TARGET_PROPERTY:qo_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(qo_juce_headers INTERFACE
    $<TARGET_PROPERTY:qo_juce,COMPILE_DEFINITIONS>)

# JUCE's sources are not ours: their warnings would bury our own, which stay
# errors (qo_warnings). Call this for every folder whose targets compile JUCE.
file(GLOB qo_juce_sources "${QO_JUCE_DIR}/modules/*/*.cpp" "${QO_JUCE_DIR}/modules/*/*.c"
    "${QO_JUCE_DIR}/modules/juce_audio_plugin_client/*/*.cpp")
function(qo_quiet_juce_sources)
    set_source_files_properties(${qo_juce_sources} TARGET_DIRECTORY ${ARGN} PROPERTIES COMPILE_OPTIONS -w)
endfunction()
qo_quiet_juce_sources(qo_juce)

# Our sources all begin with JUCE's headers, whose parsing is a third of their
# compile time. qo_core parses them once for all our libraries; a program's
# sources are compiled -fPIE, which a library's parsed headers cannot serve,
# so a program with many sources parses them once for itself:
#   qo_precompile_juce (TARGET [MORE_HEADERS...])   parse for TARGET
#   qo_precompile_juce (TARGET FROM OTHER)           use OTHER's
function(qo_precompile_juce target)
    if(ARGV1 STREQUAL FROM)
        target_precompile_headers(${target} REUSE_FROM ${ARGV2})
    else()
        target_precompile_headers(${target} PRIVATE <juce_audio_processors/juce_audio_processors.h>
            <juce_audio_formats/juce_audio_formats.h> ${ARGN})
    endif()
    # ccache caches such sources only when it may ignore the header's time stamps.
    if(CCACHE_PROGRAM)
        set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
            env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime "${CCACHE_PROGRAM}")
    endif()
endfunction()
