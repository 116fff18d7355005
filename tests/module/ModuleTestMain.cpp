// Entry point of the module tests: the program plays the host. It runs with its own temporary
// home folder (HOME and XDG_CONFIG_HOME point into it; on Windows it runs as a throw-away user)
// before the plug-in is loaded, so the plug-in's settings file never lands in the real user's
// folders, and with JUCE's message thread on the main thread, as a host's UI thread would be.
#include "support/TemporaryHome.h"
#include "support/WindowManagerAtoms.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>


int main (int argc, char** argv)
{
    const TemporaryHome home; // before the plug-in is loaded: it opens its settings file
    testing::InitGoogleTest (&argc, argv);

    const WindowManagerAtoms atoms;
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
