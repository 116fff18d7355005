// The reader of outside XML alone, any bytes at all: it returns (libFuzzer's time limit), and
// every document it accepts, written back by the framework's writer and read again, gives the
// same tree: the same elements with the same attributes, in the same order, and the same text
// (which the plug-in never uses, compared without its white space, since the writer lays text
// out anew).
#include "FuzzEnvironment.h"
#include "io/OutsideXml.h"

namespace
{
juce::String textOf (const juce::XmlElement& element)
{
    juce::String text;
    for (auto* child : element.getChildIterator())
        if (child->isTextElement())
            text << child->getText();
    return text.removeCharacters (" \t\r\n");
}

bool sameTree (const juce::XmlElement& a, const juce::XmlElement& b, juce::String& difference)
{
    if (a.getTagName() != b.getTagName() || a.getNumAttributes() != b.getNumAttributes())
    {
        difference = "element " + a.getTagName() + " / " + b.getTagName();
        return false;
    }

    for (int i = 0; i < a.getNumAttributes(); ++i)
    {
        if (a.getAttributeName (i) != b.getAttributeName (i) || a.getAttributeValue (i) != b.getAttributeValue (i))
        {
            difference = "attribute " + a.getAttributeName (i) + "=\"" + a.getAttributeValue (i) + "\" / "
                         + b.getAttributeName (i) + "=\"" + b.getAttributeValue (i) + "\"";
            return false;
        }
    }

    if (textOf (a) != textOf (b))
    {
        difference = "text of " + a.getTagName();
        return false;
    }

    auto* childA = a.getFirstChildElement();
    auto* childB = b.getFirstChildElement();
    for (;;)
    {
        while (childA != nullptr && childA->isTextElement())
            childA = childA->getNextElement();
        while (childB != nullptr && childB->isTextElement())
            childB = childB->getNextElement();

        if (childA == nullptr || childB == nullptr)
        {
            if (childA != childB)
                difference = "children of " + a.getTagName();
            return childA == childB;
        }

        if (! sameTree (*childA, *childB, difference))
            return false;

        childA = childA->getNextElement();
        childB = childB->getNextElement();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto first = OutsideXml::parse (reinterpret_cast<const char*> (data), size);
    if (first == nullptr)
        return 0;

    const auto written = first->toString();
    const auto second = OutsideXml::parse (written);
    FuzzEnvironment::expect (second != nullptr, "a document read, written back, does not read again:\n" + written);

    juce::String difference;
    FuzzEnvironment::expect (sameTree (*first, *second, difference), "a document read, written back and read again differs in "
                                                                          + difference + ":\n" + written);
    return 0;
}
