#include "CloudTestSupport.h"

#include "cloud/CloudJobWorker.h"
#include "cloud/WorkerMessages.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <random>

namespace juce
{
    // The message loop's single step. JUCE keeps its own loop helpers for builds that allow
    // modal loops; this build does not, so the tests drive the loop with this call.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    juce::File testHome;

    // A bare X server without a window manager lacks some of the atoms JUCE asks for, and the
    // default handler ends the process at the first such error. A host application installs
    // its own handler; the tests do the same and let those errors pass.
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    /** Starts JUCE's message thread and window system once for the whole test program, with
        a home folder of its own so that the dialogs' default folders are known. */
    class JuceGuiEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            testHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("ventrel-cloud-tests-" + juce::Uuid().toString());
            testHome.getChildFile ("Music").createDirectory();
            setenv ("HOME", testHome.getFullPathName().toRawUTF8(), 1);

            XInitThreads();
            XSetErrorHandler (ignoreXError);

            gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        void TearDown() override
        {
            gui.reset();
            testHome.deleteRecursively();
        }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };

    std::string describe (const juce::String& text, juce::Colour colour)
    {
        return "\"" + text.toStdString() + "\" in " + colour.toDisplayString (true).toStdString();
    }
}

bool operator== (const ShownLine& shown, const ExpectedLine& expected)
{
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

bool hasDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void runPostedMessages()
{
    // Posted closures run in the order they were posted, so once this one has run, so has
    // every one posted before it.
    auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    ASSERT_TRUE (pumpMessagesUntil ([reached] { return *reached; }));
}

juce::FileChooserDialogBox* findFileDialog()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            return dialog;

    return nullptr;
}

std::string makeBytes (std::size_t size, unsigned int seed)
{
    std::mt19937 random (seed);
    std::string bytes (size, '\0');

    for (auto& byte : bytes)
        byte = static_cast<char> (random() & 0xff);

    if (size >= 16)
        bytes.replace (10, 4, std::string ("\r\n\0\0", 4));

    return bytes;
}

int findClosedPort()
{
    StandInService probe;

    if (! probe.start())
        return 0;

    const auto port = probe.port();
    probe.stop();
    return port;
}

WorkerThread::WorkerThread (std::function<void()> call)
    : thread ([this, call = std::move (call)]
              {
                  call();
                  finished = true;
              })
{
}

WorkerThread::~WorkerThread()
{
    join();
}

void WorkerThread::join()
{
    if (thread.joinable())
        thread.join();
}

bool WorkerThread::finishWhilePumping (int timeoutMs)
{
    if (! pumpMessagesUntil ([this] { return finished.load(); }, timeoutMs))
        return false;

    join();
    return true;
}

HostWindow::HostWindow (juce::AudioProcessorEditor* editor)
    : juce::DocumentWindow ("Ventrel Mavel", juce::Colours::black, juce::DocumentWindow::closeButton)
{
    const auto editorSize = editor->getLocalBounds();
    setUsingNativeTitleBar (true);
    setContentOwned (editor, false);
    setBounds (editorSize.withPosition (40, 40));
    setVisible (true);
}

void CloudWindowTest::SetUp()
{
    if (! hasDisplay())
        GTEST_SKIP() << "These tests open windows and need an X display (DISPLAY is not set)";

    ASSERT_TRUE (service.start());

    folder = testHome.getNonexistentChildFile ("test", {}, false);
    ASSERT_TRUE (folder.createDirectory());

    setShownStatusObserver ([this] (const StatusLine& line)
    {
        shown.push_back ({ line.text, line.colour, editor != nullptr && access().processButton().isEnabled() });
    });

    openEditor();
}

void CloudWindowTest::TearDown()
{
    closeEditor();
    runPostedMessages();
    setShownStatusObserver ({});
    service.stop();

    if (folder != juce::File())
        folder.deleteRecursively();
}

void CloudWindowTest::openEditor()
{
    closeEditor();

    editor = dynamic_cast<VentrelPluginAudioProcessorEditor*> (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    window = std::make_unique<HostWindow> (editor);
    pumpMessagesUntil ([this] { return editor->isShowing(); });
}

void CloudWindowTest::closeEditor()
{
    window.reset();
    editor = nullptr;
}

JobRequest CloudWindowTest::makeRequest (const juce::File& inputFile)
{
    return { EditorHandle (editor), inputFile, access().editorAlive() };
}

void CloudWindowTest::runOnWorker (const std::function<void()>& call)
{
    WorkerThread worker (call);
    ASSERT_TRUE (worker.finishWhilePumping (60000)) << "the worker ran for more than a minute";
    runPostedMessages();
}

void CloudWindowTest::runJob (const juce::File& inputFile)
{
    runJob (inputFile, baseUrl());
}

void CloudWindowTest::runJob (const juce::File& inputFile, const juce::String& serviceUrl)
{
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
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment());
    return RUN_ALL_TESTS();
}
