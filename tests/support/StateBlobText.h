#pragma once

#include <juce_core/juce_core.h>

#include <string>

// The framework's binary wrapping of a state document around any bytes at all: the magic
// number, the count of the bytes, the bytes and a zero byte, as a host stores a plug-in's state.
inline juce::MemoryBlock blobOfText (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}
