# Rebuilds of JUCE are long: use ccache when the machine has it. Paths inside the source tree
# are hashed relative to it, so a fresh clone in another folder (CI) reuses the cache.
find_program(BRACKENVOX_CCACHE ccache)
if(BRACKENVOX_CCACHE)
    set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} ${BRACKENVOX_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER "${_launcher}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${_launcher}")
endif()
