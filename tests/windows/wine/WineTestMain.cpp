#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The test program's main thread is JUCE's message thread, as a host's UI thread is.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
