#pragma once

#include "cloud/JobRequest.h"
#include "cloud/StatusLine.h"
#include "editor/VentrelPluginAudioProcessorEditor.h"
#include "processor/VentrelPluginAudioProcessor.h"

#include <standin/StandInService.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

/** Reaches the editor's controls and its job and save steps from the tests. */
struct EditorTestAccess
{
    VentrelPluginAudioProcessorEditor& editor;

    juce::Label& statusLabel()                      { return editor.statusLabel; }
    juce::TextButton& processButton()               { return editor.processButton; }
    const juce::FileChooser* saveChooser() const    { return editor.saveChooser.get(); }
    std::shared_ptr<std::atomic<bool>> editorAlive() { return editor.editorAlive; }

    void selectInputFile (const juce::File& file)   { editor.selectInputFile (file); }
    void startProcessing()                          { editor.startProcessing(); }
};

/** A status line as the window showed it, with the state of "Process & save..." just then. */
struct ShownLine
{
    juce::String text;
    juce::Colour colour;
    bool processButtonEnabled = false;
};

/** A status line as a test expects it. */
struct ExpectedLine
{
    juce::String text;
    juce::Colour colour;
};

bool operator== (const ShownLine& shown, const ExpectedLine& expected);
void PrintTo (const ShownLine& line, std::ostream* os);
void PrintTo (const ExpectedLine& line, std::ostream* os);

/** Expected lines in progressColour, for sequences of ordinary progress. */
std::vector<ExpectedLine> progressLines (std::initializer_list<const char*> texts);

/** The two vectors joined. */
std::vector<ExpectedLine> operator+ (std::vector<ExpectedLine> first, const std::vector<ExpectedLine>& second);

/** True when an X display is there to open windows on. */
bool hasDisplay();

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

/** Runs the message loop until every closure posted so far has run. */
void runPostedMessages();

/** The file dialog that is open on the desktop, or nullptr. */
juce::FileChooserDialogBox* findFileDialog();

/** The first component inside the given one (at any depth) that is a T and passes the test. */
template <typename T>
T* findChildComponent (juce::Component& parent, const std::function<bool (T&)>& test = [] (T&) { return true; })
{
    for (auto* child : parent.getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child); match != nullptr && test (*match))
            return match;

        if (auto* inner = findChildComponent<T> (*child, test))
            return inner;
    }

    return nullptr;
}

/** Bytes that a text-minded transfer would spoil: zeros, CR LF pairs, every byte value. */
std::string makeBytes (std::size_t size, unsigned int seed);

/** A port on 127.0.0.1 on which nothing listens. */
int findClosedPort();

/** A call running on a thread of its own, as a job worker does; joined at the latest when
    this object goes. */
class WorkerThread
{
public:
    explicit WorkerThread (std::function<void()> call);
    ~WorkerThread();

    /** Runs the message loop here until the call has returned or the time is up, and joins
        the thread when it has returned. Returns whether it has. */
    bool finishWhilePumping (int timeoutMs);

    /** Waits for the call to return without running the message loop. */
    void join();

private:
    std::atomic<bool> finished { false };
    std::thread thread;
};

/** A plug-in window as a host shows it: a desktop window holding the editor that the
    processor creates, which the window deletes when it closes. */
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* editor);
};

/** A running stand-in service and an open plug-in window that records every status line a
    job shows in it. Tests are skipped when there is no X display. */
class CloudWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void openEditor();
    void closeEditor();

    EditorTestAccess access() { return { *editor }; }

    /** A request for a job of the open window, sharing its liveness flag, as the window
        makes it when a job starts. */
    JobRequest makeRequest (const juce::File& inputFile);

    /** Runs the call on a thread of its own while the message loop runs here, then runs the
        closures it posted. */
    void runOnWorker (const std::function<void()>& call);

    /** Runs a job for the file against the stand-in on a worker thread, with "Process &
        save..." disabled first as the window does when it starts one. */
    void runJob (const juce::File& inputFile);

    /** The same against the service at baseUrl. */
    void runJob (const juce::File& inputFile, const juce::String& baseUrl);

    /** Writes the bytes to a file of the test's folder. */
    juce::File writeInputFile (const juce::String& name, const std::string& bytes);

    juce::String baseUrl() const { return service.baseUrl(); }

    StandInService service;

    /** A folder of the test's own, removed after the test. */
    juce::File folder;

    VentrelPluginAudioProcessor processor;
    std::unique_ptr<HostWindow> window;
    VentrelPluginAudioProcessorEditor* editor = nullptr;

    /** Every status line that a job showed in a window, in order. */
    std::vector<ShownLine> shown;
};
