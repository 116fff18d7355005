# Warnings for the project's own code. JUCE's module sources keep their own settings;
# the flags go on our source files only, so a warning here is always ours.
if(MSVC)
    set(BRACKENVOX_WARNING_FLAGS /W4)
else()
    get_target_property(BRACKENVOX_WARNING_FLAGS juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
    list(APPEND BRACKENVOX_WARNING_FLAGS -Wfloat-conversion -Wnon-virtual-dtor)
endif()

function(brackenvox_warn_sources)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${BRACKENVOX_WARNING_FLAGS})
endfunction()

# The audio must be the same on every machine: no fused multiply-add contraction
# (clang on arm64 contracts by default), no fast-math.
if(NOT MSVC)
    add_compile_options(-ffp-contract=off)
else()
    add_compile_options(/fp:precise)
endif()
