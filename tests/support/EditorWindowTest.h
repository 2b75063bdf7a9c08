#pragma once

#include "EditorTestAccess.h"
#include "HostWindow.h"
#include "processor/VentrelPluginAudioProcessor.h"

#include <gtest/gtest.h>

/** The processor's editor in a host window, and a folder of the test's own below the test
    home. Tests are skipped when there is no X display. A suite's fixture adds what its
    tests need, then opens the editor with reopenEditor(). */
class EditorWindowTest : public ::testing::Test
{
protected:
    /** Skips the test without an X display; otherwise makes the test's folder. */
    void SetUp() override;

    /** Closes the window and removes the test's folder. */
    void TearDown() override;

    /** Closes the current window, deleting its editor, and opens a new one. */
    void reopenEditor();
    void closeEditor();

    EditorTestAccess access() { return { *editor }; }

    /** A folder of the test's own, removed after the test. */
    juce::File folder;

    VentrelPluginAudioProcessor processor;
    std::unique_ptr<HostWindow> window;
    VentrelPluginAudioProcessorEditor* editor = nullptr;
};
