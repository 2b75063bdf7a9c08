/*
 * Sets up the editor-in-a-window fixture: SetUp makes a fresh folder below the test home,
 * reopenEditor swaps any open window for a new editor and waits for it to show, and TearDown
 * closes the window before removing the folder.
 */
#include "EditorWindowTest.h"

#include "MessagePumping.h"
#include "WindowTestEnvironment.h"

void EditorWindowTest::SetUp()
{
    if (! hasDisplay())
        GTEST_SKIP() << "These tests open windows and need an X display (DISPLAY is not set)";

    folder = getTestHome().getNonexistentChildFile ("test", {}, false);
    ASSERT_TRUE (folder.createDirectory());
}

void EditorWindowTest::TearDown()
{
    closeEditor();

    if (folder != juce::File())
        folder.deleteRecursively();
}

void EditorWindowTest::reopenEditor()
{
    closeEditor();

    editor = dynamic_cast<VentrelPluginAudioProcessorEditor*> (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    window = std::make_unique<HostWindow> (editor);
    pumpMessagesUntil ([this] { return editor->isShowing(); }, 10000);
}

void EditorWindowTest::closeEditor()
{
    // The window owns and deletes the editor, so the raw pointer is cleared right after it.
    window.reset();
    editor = nullptr;
}
