/*
 * Sets only colour IDs of the alert window, buttons, text editor, caret and label. The base
 * look-and-feel's drawing code reads these colours whenever it paints a dialog using this
 * look-and-feel.
 */
#include "editor/VelloranDialogLookAndFeel.h"

VelloranDialogLookAndFeel::VelloranDialogLookAndFeel()
{
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff000000));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff333333));
    // buttonOnColourId is slightly lighter than the off colour, so a toggled or pressed button
    // stands apart.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1a1a1a));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2a2a2a));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff111111));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
    // The text field's outline brightens from the plain outline colour to the focused one while it
    // has keyboard focus.
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff444444));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff888888));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff333333));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffffffff));
    setColour (juce::Label::textColourId, juce::Colour (0xffcccccc));
}

VelloranDialogLookAndFeel::~VelloranDialogLookAndFeel() = default;
