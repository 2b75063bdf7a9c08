#include "WindowTestEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
    juce::File testHome;

    // A bare X server without a window manager lacks some of the atoms JUCE asks for, and the
    // default handler ends the process at the first such error.
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    /** Starts JUCE's message thread and window system once for the whole test program, with
        a home folder of its own so that the dialogs' default folders are known. */
    class JuceGuiEnvironment : public ::testing::Environment
    {
    public:
        explicit JuceGuiEnvironment (juce::String name)
            : programName (std::move (name))
        {
        }

        void SetUp() override
        {
            // Test programs run side by side, each with a home folder of its own.
            testHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile (programName + "-" + juce::Uuid().toString());
            testHome.getChildFile ("Music").createDirectory();
            setenv ("HOME", testHome.getFullPathName().toRawUTF8(), 1);

            installXErrorHandler();
            gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        void TearDown() override
        {
            gui.reset();
            testHome.deleteRecursively();
        }

    private:
        juce::String programName;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };
}

bool hasDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

void installXErrorHandler()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}

juce::File getTestHome()
{
    return testHome;
}

juce::File getMusicFolder()
{
    return testHome.getChildFile ("Music");
}

int runWindowTests (int argc, char** argv, const juce::String& programName)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment (programName));
    return RUN_ALL_TESTS();
}
