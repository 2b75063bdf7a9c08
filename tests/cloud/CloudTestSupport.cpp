/*
 * Support code for the cloud window tests: it compares, prints and builds status lines, makes
 * fixed binary test data, finds a closed port, and runs calls on a thread while this thread pumps
 * the message loop. CloudWindowTest starts a StandInService and installs a status observer that
 * appends each line to shown, together with the button state at that moment. It then opens the
 * editor. runJob disables the button and builds a request that shares the window's liveness flag.
 * It runs runCloudJob on a WorkerThread, then runs the closures that are still posted.
 */
#include "CloudTestSupport.h"

#include "cloud/CloudJobWorker.h"
#include "cloud/WorkerMessages.h"

#include <random>

namespace
{
    std::string describe (const juce::String& text, juce::Colour colour)
    {
        return "\"" + text.toStdString() + "\" in " + colour.toDisplayString (true).toStdString();
    }
}

bool operator== (const ShownLine& shown, const ExpectedLine& expected)
{
    // Colours must match exactly; processButtonEnabled is not compared, so expectations need not
    // state it and tests check it on its own.
    return shown.text == expected.text && shown.colour == expected.colour;
}

void PrintTo (const ShownLine& line, std::ostream* os)
{
    *os << describe (line.text, line.colour) << (line.processButtonEnabled ? " (button enabled)" : "");
}

void PrintTo (const ExpectedLine& line, std::ostream* os)
{
    *os << describe (line.text, line.colour);
}

std::vector<ExpectedLine> progressLines (std::initializer_list<const char*> texts)
{
    std::vector<ExpectedLine> lines;

    for (const auto* text : texts)
        lines.push_back ({ text, progressColour });

    return lines;
}

std::vector<ExpectedLine> operator+ (std::vector<ExpectedLine> first, const std::vector<ExpectedLine>& second)
{
    first.insert (first.end(), second.begin(), second.end());
    return first;
}

std::string makeBytes (std::size_t size, unsigned int seed)
{
    // The same seed always gives the same bytes, so a test can rebuild the file the service served
    // and compare it.
    std::mt19937 random (seed);
    std::string bytes (size, '\0');

    for (auto& byte : bytes)
        byte = static_cast<char> (random() & 0xff);

    // Bytes 10 to 13 become CR, LF, 0, 0, so every buffer of 16 bytes or more holds those whatever
    // the generator gave; shorter buffers stay purely random.
    if (size >= 16)
        bytes.replace (10, 4, std::string ("\r\n\0\0", 4));

    return bytes;
}

int findClosedPort()
{
    StandInService probe;

    // Returns 0 when the probe cannot start.
    if (! probe.start())
        return 0;

    const auto port = probe.port();
    // After stop nothing listens on the port, so a job sent there fails to connect.
    probe.stop();
    return port;
}

WorkerThread::WorkerThread (std::function<void()> call)
    : thread ([this, call = std::move (call)]
              {
                  call();
                  // Set only after call has returned, so finishWhilePumping joins a thread that is
                  // already done.
                  finished = true;
              })
{
}

WorkerThread::~WorkerThread()
{
    // Joining here means the std::thread is never destroyed while joinable, which would call
    // std::terminate.
    join();
}

void WorkerThread::join()
{
    if (thread.joinable())
        thread.join();
}

bool WorkerThread::finishWhilePumping (int timeoutMs)
{
    // Pumping lets the closures that the call posts to the message thread run while it works. On
    // timeout the thread keeps running and the destructor waits for it.
    if (! pumpMessagesUntil ([this] { return finished.load(); }, timeoutMs))
        return false;

    join();
    return true;
}

void CloudWindowTest::SetUp()
{
    EditorWindowTest::SetUp();

    // The base fixture skips when there is no X display; nothing below may run then.
    if (IsSkipped() || HasFatalFailure())
        return;

    ASSERT_TRUE (service.start());

    setShownStatusObserver ([this] (const StatusLine& line)
    {
        // A line can arrive while no window is open, so the button state is read only when editor
        // is set.
        shown.push_back ({ line.text, line.colour, editor != nullptr && access().processButton().isEnabled() });
    });

    // Opened after the observer is set, so the window's first line is recorded.
    reopenEditor();
}

void CloudWindowTest::TearDown()
{
    closeEditor();
    // Closures posted before the close run now, while the observer still records them; it is then
    // cleared so no later line lands in this test's shown.
    runPostedMessages();
    setShownStatusObserver ({});
    service.stop();
    EditorWindowTest::TearDown();
}

JobRequest CloudWindowTest::makeRequest (const juce::File& inputFile)
{
    return { EditorHandle (editor), inputFile, access().editorAlive() };
}

void CloudWindowTest::runOnWorker (const std::function<void()>& call)
{
    // The limit only catches a worker that hangs. Sanitized builds run the longest downloads
    // several times slower, so they get five minutes.
   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    constexpr int workerLimitSeconds = 300;
   #else
    constexpr int workerLimitSeconds = 60;
   #endif

    WorkerThread worker (call);
    // On timeout ASSERT_TRUE returns from here, and worker's destructor then blocks until the call
    // ends.
    ASSERT_TRUE (worker.finishWhilePumping (workerLimitSeconds * 1000))
        << "the worker ran for more than " << workerLimitSeconds << " s";
    // Runs the closures the worker posted just before it finished, so shown is complete when this
    // returns.
    runPostedMessages();
}

void CloudWindowTest::runJob (const juce::File& inputFile)
{
    runJob (inputFile, baseUrl());
}

void CloudWindowTest::runJob (const juce::File& inputFile, const juce::String& serviceUrl)
{
    // The failure tests check that every shown line came while the button was off, so it must be
    // off before the job starts.
    access().processButton().setEnabled (false);
    runOnWorker ([request = makeRequest (inputFile), serviceUrl]() mutable
    {
        runCloudJob (std::move (request), serviceUrl);
    });
}

juce::File CloudWindowTest::writeInputFile (const juce::String& name, const std::string& bytes)
{
    auto file = folder.getChildFile (name);
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}

int main (int argc, char** argv)
{
    return runWindowTests (argc, argv, "ventrel-cloud-tests");
}
