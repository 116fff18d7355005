#include "io/PresetName.h"

#include "io/XmlSafeText.h"

juce::String PresetName::cleaned (const juce::String& name)
{
    // Cut first, so that cleaning an outside text of megabytes costs no more than a long name.
    auto end = name.getCharPointer();
    for (int i = 0; i < kMaxLength && ! end.isEmpty(); ++i)
        ++end;

    const auto kept = end.isEmpty() ? name : juce::String (name.getCharPointer(), end);
    return XmlSafeText::clean (kept);
}
