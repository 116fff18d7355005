# The Windows module built with MinGW-w64. Debian's JUCE leaves out its bundled zlib, libpng and
# libjpeg, so JUCE's image code uses the static libpng and libjpeg of the BRACKENVOX_MINGW_DEPS
# prefix and MinGW's zlib (JUCE's own CMake already links juce_core to zlib).
find_library(BRACKENVOX_PNG NAMES libpng16.a REQUIRED)
find_library(BRACKENVOX_JPEG NAMES libjpeg.a REQUIRED)
find_library(BRACKENVOX_ZLIB NAMES libz.a REQUIRED)
find_path(BRACKENVOX_IMAGE_INCLUDE NAMES jpeglib.h png.h REQUIRED)

# mingw-include/jpeglib.h wraps the real header, so it comes first in the search path.
target_include_directories(juce_graphics INTERFACE ${CMAKE_SOURCE_DIR}/cmake/mingw-include ${BRACKENVOX_IMAGE_INCLUDE})
target_link_libraries(juce_graphics INTERFACE ${BRACKENVOX_PNG} ${BRACKENVOX_JPEG} ${BRACKENVOX_ZLIB})
# Expat comes from the same prefix (cmake/Expat.cmake finds it there).
