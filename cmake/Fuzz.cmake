# libFuzzer targets for the data that comes from outside (a host's state, the user preset file,
# exchange files). Built by clang in a build folder of their own (scripts/fuzz.sh), with
# AddressSanitizer and UndefinedBehaviorSanitizer on every target, JUCE included.
option(BRACKENVOX_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(BRACKENVOX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The fuzz targets need clang (-fsanitize=fuzzer)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

function(brackenvox_add_fuzz_targets)
    file(GLOB _targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*Fuzzer.cpp)
    foreach(_source ${_targets})
        get_filename_component(_name ${_source} NAME_WE)
        add_executable(${_name} ${_source})
        target_link_libraries(${_name} PRIVATE brackenvox_shared)
        target_include_directories(${_name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
        target_link_options(${_name} PRIVATE -fsanitize=fuzzer)
        brackenvox_warn_sources(${_source})
    endforeach()
endfunction()
