# Programs that are not shipped, built on demand (not part of "all"): the artwork generator.
file(GLOB BRACKENVOX_ARTWORK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.cpp)
if(BRACKENVOX_ARTWORK_SOURCES)
    add_executable(ArtworkGenerator EXCLUDE_FROM_ALL ${BRACKENVOX_ARTWORK_SOURCES})
    target_compile_definitions(ArtworkGenerator PRIVATE
        JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_STANDALONE_APPLICATION=0 JUCE_DISPLAY_SPLASH_SCREEN=0)
    target_include_directories(ArtworkGenerator PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(ArtworkGenerator PRIVATE juce::juce_gui_basics juce::juce_recommended_config_flags)
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        # JUCE's PNG and JPEG code uses the system's libpng and libjpeg here.
        target_link_libraries(ArtworkGenerator PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
    brackenvox_warn_sources(${BRACKENVOX_ARTWORK_SOURCES})
    add_custom_target(artwork
        COMMAND ArtworkGenerator ${CMAKE_SOURCE_DIR}/resources
        DEPENDS ArtworkGenerator
        COMMENT "Drawing the artwork into resources/")
endif()
