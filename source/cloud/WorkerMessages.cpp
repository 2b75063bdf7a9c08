/*
 * Carries messages from a job's worker thread to its window. Each post function queues a closure
 * with MessageManager::callAsync, capturing the SafePointer and its data by value. On the message
 * thread, the closure calls a function that first checks the window still exists. showStatus
 * applies the line and then passes it to the optional test observer.
 */
#include "WorkerMessages.h"

#include "../editor/VentrelPluginAudioProcessorEditor.h"

namespace
{
    std::function<void (const StatusLine&)>& shownStatusObserver()
    {
        // This is built on first use and stays empty until a test sets it; showStatus skips an
        // empty function.
        static std::function<void (const StatusLine&)> observer;
        return observer;
    }
}

void setShownStatusObserver (std::function<void (const StatusLine&)> observer)
{
    shownStatusObserver() = std::move (observer);
}

void postStatus (const EditorHandle& safeEditor, juce::String text, juce::Colour colour)
{
    // The text is moved into a StatusLine that the closure owns, so the worker's string may be
    // gone before the closure runs.
    juce::MessageManager::callAsync ([safeEditor, line = StatusLine { std::move (text), colour }]
                                     {
                                         showStatus (safeEditor, line);
                                     });
}

void showStatus (const EditorHandle& safeEditor, const StatusLine& line)
{
    auto* editor = safeEditor.getComponent();

    // Once the window has closed, neither the label nor the observer sees the line, so the
    // observer only hears lines that were really shown.
    if (editor == nullptr)
        return;

    editor->setStatusLine (line);

    if (auto& observer = shownStatusObserver())
        observer (line);
}

void postReenableRequest (const EditorHandle& safeEditor)
{
    juce::MessageManager::callAsync ([safeEditor] { reenableProcessButton (safeEditor); });
}

void reenableProcessButton (const EditorHandle& safeEditor)
{
    if (auto* editor = safeEditor.getComponent())
        editor->processButton.setEnabled (true);
}

void postJobResult (const EditorHandle& safeEditor, JobResult result)
{
    juce::MessageManager::callAsync ([safeEditor, result = std::move (result)]() mutable
                                     {
                                         VentrelPluginAudioProcessorEditor::promptSaveResult (safeEditor, std::move (result));
                                     });
}
