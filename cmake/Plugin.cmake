# The plug-in: one shared-code library with all of the plug-in's own sources, wrapped as a VST3.
juce_add_plugin(Brackenvox
    PRODUCT_NAME "Brackenvox"
    COMPANY_NAME "Velloran Audio"
    COMPANY_WEBSITE "https://velloran-audio.example"
    COMPANY_EMAIL "support@velloran-audio.example"
    BUNDLE_ID "com.velloranaudio.brackenvox"
    PLUGIN_MANUFACTURER_CODE Vlrn
    PLUGIN_CODE BKVX
    VERSION 1.0.0
    FORMATS VST3
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB BRACKENVOX_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/dsp/*.h
    ${CMAKE_SOURCE_DIR}/io/*.cpp ${CMAKE_SOURCE_DIR}/io/*.h
    ${CMAKE_SOURCE_DIR}/plugin/*.cpp ${CMAKE_SOURCE_DIR}/plugin/*.h
    ${CMAKE_SOURCE_DIR}/presets/*.cpp ${CMAKE_SOURCE_DIR}/presets/*.h
    ${CMAKE_SOURCE_DIR}/editor/*.cpp ${CMAKE_SOURCE_DIR}/editor/*.h)
target_sources(Brackenvox PRIVATE ${BRACKENVOX_SOURCES})
brackenvox_warn_sources(${BRACKENVOX_SOURCES})
target_include_directories(Brackenvox PUBLIC ${CMAKE_SOURCE_DIR})

# The ten images, compiled in as BinaryData::<name>.
file(GLOB BRACKENVOX_IMAGES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/*.png ${CMAKE_SOURCE_DIR}/resources/*.jpg)
# JUCE's resource compiler re-runs only when its file list is written again, which happens at
# configure time: a changed image re-runs the configure step.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRACKENVOX_IMAGES})
juce_add_binary_data(BrackenvoxBinaryData HEADER_NAME BinaryData.h NAMESPACE BinaryData
    SOURCES ${BRACKENVOX_IMAGES})
set_target_properties(BrackenvoxBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(Brackenvox PRIVATE BrackenvoxBinaryData)

target_compile_definitions(Brackenvox
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1)

target_link_libraries(Brackenvox
    PRIVATE
        juce::juce_audio_processors
        brackenvox_expat
    PUBLIC
        juce::juce_recommended_config_flags)
brackenvox_keep_expat_private(Brackenvox_VST3)

# Everything that links the shared code (tests, benchmarks) sees the module headers too.
add_library(brackenvox_shared INTERFACE)
target_link_libraries(brackenvox_shared INTERFACE Brackenvox)
target_include_directories(brackenvox_shared INTERFACE $<TARGET_PROPERTY:Brackenvox,INCLUDE_DIRECTORIES>)
