#include "EditorTestSupport.h"

#include <thread>

// Opening and closing the window while the host renders offline on its audio thread: the
// editor and the processor share nothing but the processor object itself, so neither side
// may crash or race. This test also runs in the sanitizer build.
TEST (EditorLifetime, OpenAndCloseWhileRenderingOffline)
{
    if (! hasDisplay())
        GTEST_SKIP() << "This test opens windows and needs an X display (DISPLAY is not set)";

    constexpr int blockSize = 512;
    VentrelPluginAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, blockSize);

    const auto folder = getTestHome().getNonexistentChildFile ("lifetime", {}, false);
    ASSERT_TRUE (folder.createDirectory());
    const auto wav = folder.getChildFile ("take.wav");
    ASSERT_TRUE (wav.replaceWithText ("RIFF"));

    std::atomic<bool> stop { false };
    std::atomic<int> blocksRendered { 0 };
    std::atomic<bool> outputStayedFinite { true };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.5f * std::sin (0.05f * (float) i));

            {
                // The plug-in wrapper holds the callback lock around every block.
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        outputStayedFinite = false;

            ++blocksRendered;
        }
    });

    const auto blocksBefore = blocksRendered.load();

    for (int round = 0; round < 20; ++round)
    {
        auto* editor = dynamic_cast<VentrelPluginAudioProcessorEditor*> (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        auto window = std::make_unique<HostWindow> (editor);

        EditorTestAccess ui { *editor };
        EXPECT_EQ (ui.statusLabel().getText(), "Ready");
        EXPECT_EQ (ui.fileLabel().getText(), "No file selected");

        editor->filesDropped ({ wav.getFullPathName() }, 0, 0);
        EXPECT_EQ (ui.fileLabel().getText(), "Selected: take.wav");

        pumpMessagesFor (15);
        window.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    const auto blocksDuringWindows = blocksRendered.load() - blocksBefore;

    stop = true;
    audioThread.join();
    processor.releaseResources();
    folder.deleteRecursively();

    EXPECT_GT (blocksDuringWindows, 0);
    EXPECT_TRUE (outputStayedFinite.load());
}
