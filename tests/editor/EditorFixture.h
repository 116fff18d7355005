#pragma once

#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "plugin/SettingsManager.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// A processor and its editor, opened with a chosen stored window width (or with no settings
// file at all). The editor is destroyed before the processor, as a host does.
namespace BinaryData
{
// The resource table's own look-up by name; the editor itself uses the arrays directly.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
} // namespace BinaryData

inline juce::Image resourceImage (const char* name)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

inline int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight() + 1;
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y) && std::getenv ("BRACKENVOX_SHOW_DIFFS") != nullptr)
                std::printf ("  differs at %d,%d: %s vs %s\n", x, y, a.getPixelAt (x, y).toString().toRawUTF8(), b.getPixelAt (x, y).toString().toRawUTF8());
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        }
    return n;
}

class EditorFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        editor.reset();
        processor.reset();
        TestEnvironment::settingsFile().deleteFile();
    }

    static void storeWindowWidth (std::optional<int> width)
    {
        TestEnvironment::settingsFile().deleteFile();
        if (width.has_value())
        {
            SettingsManager store;
            store.setWindowWidth (*width);
        }
    }

    // What the settings file holds right now, as a fresh store reads it; nullopt without a file.
    static std::optional<int> storedWidth()
    {
        if (! TestEnvironment::settingsFile().existsAsFile())
            return std::nullopt;
        return SettingsManager().getWindowWidth();
    }

    BrackenvoxAudioProcessorEditor& open (std::optional<int> storedWidthBefore = std::nullopt)
    {
        storeWindowWidth (storedWidthBefore);
        processor = std::make_unique<BrackenvoxAudioProcessor>();
        editor = std::make_unique<BrackenvoxAudioProcessorEditor> (*processor);
        editor->stopTimer(); // the tests drive the needle timer by hand
        return *editor;
    }

    juce::RangedAudioParameter& parameter (Param p) { return *processor->apvts.getParameter (paramId (p)); }
    float rawValue (Param p) { return processor->apvts.getRawParameterValue (paramId (p))->load(); }

    void setPower (bool on) { parameter (Power).setValueNotifyingHost (on ? 1.0f : 0.0f); }

    // The knob of a parameter: the editor builds its knobs in the order of the layout table.
    juce::Slider& knob (const juce::String& id)
    {
        const auto& knobs = editor->getKnobs();
        for (size_t i = 0; i < EditorLayout::kKnobs.size() && i < knobs.size(); ++i)
            if (id == EditorLayout::kKnobs[i].paramID)
                return *knobs[i].slider;
        ADD_FAILURE() << "no knob for " << id;
        return *knobs.front().slider;
    }

    // A mouse press at a point of the editor, as the framework delivers it.
    juce::MouseEvent pressAt (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return { source, p.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, editor.get(), editor.get(),
                 now, p.toFloat(), now, 1, false };
    }

    juce::Image renderEditor (bool withChildren = true)
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        if (withChildren)
            editor->paintEntireComponent (g, true);
        else
            editor->paint (g);
        return image;
    }

    std::unique_ptr<BrackenvoxAudioProcessor> processor;
    std::unique_ptr<BrackenvoxAudioProcessorEditor> editor;
};
