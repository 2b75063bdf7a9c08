#pragma once

#include "EditorWindowTest.h"
#include "FileDialogFinding.h"
#include "MessagePumping.h"
#include "WindowTestEnvironment.h"
#include "cloud/JobRequest.h"
#include "cloud/StatusLine.h"

#include <standin/StandInService.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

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

/** A running stand-in service and an open plug-in window that records every status line a
    job shows in it. Tests are skipped when there is no X display. */
class CloudWindowTest : public EditorWindowTest
{
protected:
    void SetUp() override;
    void TearDown() override;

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

    /** Every status line that a job showed in a window, in order. */
    std::vector<ShownLine> shown;
};
