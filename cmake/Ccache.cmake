# Rebuilds of JUCE are long: use ccache when the machine has it.
find_program(BRACKENVOX_CCACHE ccache)
if(BRACKENVOX_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${BRACKENVOX_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${BRACKENVOX_CCACHE}")
endif()
