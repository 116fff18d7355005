# Unit tests link the plug-in's shared code; module tests load the built .vst3 as a host does.
if(CMAKE_CROSSCOMPILING)
    # Debian's GoogleTest sources, built with the cross compiler.
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Files written by earlier versions of the plug-in, compiled in as TestFixtures::<name>.
file(GLOB BRACKENVOX_TEST_FIXTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fixtures/written-before/*)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRACKENVOX_TEST_FIXTURES})
juce_add_binary_data(BrackenvoxTestFixtures HEADER_NAME TestFixtures.h NAMESPACE TestFixtures
    SOURCES ${BRACKENVOX_TEST_FIXTURES})

if(CMAKE_CROSSCOMPILING AND WIN32)
    # The Windows test programs run under Wine, in a Wine prefix of this build folder, each as a
    # throw-away Windows user (ctest and test discovery go through the emulator). Wine shows the
    # build machine's root folder as drive Z:.
    set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_SOURCE_DIR}/scripts/wine-test-run.sh ${CMAKE_BINARY_DIR}/wine)
    set(BRACKENVOX_HOST_ROOT "Z:")

    # Tests left out of the Windows run, each with its reason (ctest reads this file from the
    # build folder).
    file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake [[
set(CTEST_CUSTOM_TESTS_IGNORE
    # Windows cannot rename a file over one that another handle holds open; Wine moves the open
    # file aside under a temporary name (rXXXX.tmp) and leaves it there while the reader lives.
    PresetTest.TheFileIsReplacedWholeSoAReaderNeverSeesItTruncated
)
]])
endif()

add_library(brackenvox_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
target_link_libraries(brackenvox_test_support PUBLIC brackenvox_shared GTest::gtest BrackenvoxTestFixtures)
target_include_directories(brackenvox_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
brackenvox_warn_sources(${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)

# Test programs that open windows run each on an X display of its own
# (scripts/with-own-display.sh): the keyboard focus, the pointer and the order of the windows are
# the display's, so on one shared display a window of one test process could take the keys that
# another sends to its own. Under Wine the focus and the window in front belong to a Windows
# desktop, which every process of the prefix shares: there each such program also runs on a
# desktop of its own (OwnDesktop.exe), and its display has OpenGL, which Wine's windows draw with.
# Test discovery goes through the same commands.
if(CMAKE_CROSSCOMPILING AND WIN32)
    add_executable(OwnDesktop ${CMAKE_SOURCE_DIR}/tests/support/OwnDesktopMain.cpp)
    brackenvox_warn_sources(${CMAKE_SOURCE_DIR}/tests/support/OwnDesktopMain.cpp)
endif()

function(brackenvox_opens_windows target)
    if(CMAKE_CROSSCOMPILING AND WIN32)
        add_dependencies(${target} OwnDesktop)
        set(_run bash ${CMAKE_SOURCE_DIR}/scripts/with-own-display.sh --opengl
            ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:OwnDesktop>)
    else()
        set(_run bash ${CMAKE_SOURCE_DIR}/scripts/with-own-display.sh)
    endif()
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${_run})
endfunction()

# One test program per folder of the design: tests/dsp, tests/io, tests/plugin, tests/presets,
# tests/editor.
#   brackenvox_add_unit_tests(<name> <folder> [OPENS_WINDOWS])
function(brackenvox_add_unit_tests name folder)
    cmake_parse_arguments(PARSE_ARGV 2 _arg "OPENS_WINDOWS" "" "")
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    if(NOT _sources)
        return()
    endif()
    add_executable(${name} ${_sources})
    target_link_libraries(${name} PRIVATE brackenvox_test_support)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    brackenvox_warn_sources(${_sources})
    if(_arg_OPENS_WINDOWS)
        brackenvox_opens_windows(${name})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${folder})
endfunction()

brackenvox_add_unit_tests(DspTests dsp)
brackenvox_add_unit_tests(IoTests io)
# The processor's real-time test plays the host's automation with the plug-in's window open.
brackenvox_add_unit_tests(PluginTests plugin OPENS_WINDOWS)
brackenvox_add_unit_tests(PresetTests presets)

# Another process that saves presets into the shared user preset file: the preset tests run two
# of them at once.
add_executable(PresetSaver ${CMAKE_SOURCE_DIR}/tests/presets/helpers/PresetSaverMain.cpp)
target_link_libraries(PresetSaver PRIVATE brackenvox_shared)
brackenvox_warn_sources(${CMAKE_SOURCE_DIR}/tests/presets/helpers/PresetSaverMain.cpp)
add_dependencies(PresetTests PresetSaver)
target_compile_definitions(PresetTests PRIVATE BRACKENVOX_PRESET_SAVER="${BRACKENVOX_HOST_ROOT}$<TARGET_FILE:PresetSaver>")
brackenvox_add_unit_tests(EditorTests editor OPENS_WINDOWS)
# A host's threads at once: the processor, its window and its presets, driven from a worker
# thread, the audio thread and the message thread. Also built on its own under ThreadSanitizer.
brackenvox_add_unit_tests(ThreadTests threads OPENS_WINDOWS)

# The host side: JUCE's VST3 hosting, built apart from the plug-in's code.
file(GLOB BRACKENVOX_MODULE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/module/*.cpp)
if(BRACKENVOX_MODULE_TEST_SOURCES)
    add_executable(ModuleTests ${BRACKENVOX_MODULE_TEST_SOURCES})
    target_compile_definitions(ModuleTests PRIVATE
        JUCE_PLUGINHOST_VST3=1 JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_STANDALONE_APPLICATION=0
        JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_MODAL_LOOPS_PERMITTED=1
        BRACKENVOX_VST3_PATH="${BRACKENVOX_HOST_ROOT}$<TARGET_FILE_DIR:Brackenvox_VST3>/../..")
    target_link_libraries(ModuleTests PRIVATE juce::juce_audio_processors juce::juce_recommended_config_flags GTest::gtest)
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        # A plain executable does not get the image libraries that JUCE's own targets link.
        target_link_libraries(ModuleTests PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
    target_include_directories(ModuleTests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    brackenvox_warn_sources(${BRACKENVOX_MODULE_TEST_SOURCES})
    add_dependencies(ModuleTests Brackenvox_VST3)
    brackenvox_opens_windows(ModuleTests)
    gtest_discover_tests(ModuleTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS module)
endif()
