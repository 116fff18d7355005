// libjpeg's header for JUCE's JPEG code when built with MinGW-w64. JUCE includes <jpeglib.h>
// inside its own namespace and then names that namespace's "boolean"; but MinGW's rpcndr.h
// (read earlier through windows.h) already defines ::boolean as unsigned char, so libjpeg's
// jmorecfg.h leaves its own out. The library was built with the same unsigned char: bring the
// global one into JUCE's namespace.
#include_next <jpeglib.h>
using ::boolean;
