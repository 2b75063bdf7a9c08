/*
 * Entry point of vsthost. A table maps each command name to its usage text, description, run
 * function and optional prepare hook. main picks the entry named by the first argument, runs its
 * prepare hook, initialises JUCE's GUI support, then hands the remaining arguments to the run
 * function. A CommandError thrown inside becomes one stderr line prefixed with the command name,
 * and its exit code becomes the program's.
 */
#include "Commands.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    // printUsage lists the commands in this order. Only snapshot supplies a prepare hook; the
    // others leave it null.
    const Command commands[] {
        { "info",       "info <bundle>",
                        "    Prints what a host sees of the plug-in, one \"key: value\" per line.",
          runInfo },
        { "render",     "render <bundle> <in.wav> <out.wav> [--mode offline|realtime] [--block N | --blocks a,b,c]\n"
                        "       [--rate HZ] [--param id=value ...] [--bypass] [--layout mono|stereo|5.1]\n"
                        "       [--state-in FILE | --plugin-state-in FILE] [--state-out FILE]",
                        "    Renders the input through the plug-in into a new 32-bit float WAV (offline by default,\n"
                        "    blocks of 512). --blocks cycles the sizes; --param takes plain values; --bypass uses the\n"
                        "    instance's bypass parameter; --state-in (a file that save-state or --state-out wrote)\n"
                        "    is loaded before the --param settings apply. --plugin-state-in hands the file's bytes\n"
                        "    to the plug-in as its own state, as a DAW restores a project, unchecked.",
          runRender },
        { "save-state", "save-state <bundle> <out-file> [--param id=value ...]",
                        "    Sets the parameters and saves the instance's state.",
          runSaveState },
        { "compare",    "compare <a.wav> <b.wav>",
                        "    Prints sample and channel counts, max abs and RMS difference, and whether bit-identical.",
          runCompare },
        { "generate",   "generate <out.wav> [--seconds S] [--rate HZ] [--channels N]",
                        "    Writes a test signal (sines and a little noise; 3 s, 48000 Hz, 2 channels by default).",
          runGenerate },
        { "snapshot",   "snapshot <bundle> <out.png> [--wait-ms N]",
                        "    Opens the plug-in's editor in a window on $DISPLAY, lets it paint for N ms (1500 by\n"
                        "    default) and saves a PNG of the editor as the X server shows it.",
          runSnapshot, prepareSnapshot }
    };

    void printUsage (std::ostream& stream)
    {
        stream << "usage: vsthost <command> ...\n\n";

        for (const auto& command : commands)
            stream << "vsthost " << command.usage << '\n' << command.description << "\n\n";

        // The numbers shown come from the ExitCode enum itself, so the usage text always matches
        // what main returns.
        stream << "A parameter id is the id that \"info\" prints or the plug-in's own string id.\n\n"
                  "exit codes:\n"
                  "  " << ExitCode::success           << "  success\n"
                  "  " << ExitCode::badArguments      << "  bad arguments (unknown command or option, unknown parameter, bad value)\n"
                  "  " << ExitCode::pluginUnavailable << "  the plug-in bundle is missing or cannot be loaded\n"
                  "  " << ExitCode::unreadableInput   << "  an input WAV or state file cannot be read\n"
                  "  " << ExitCode::layoutRefused     << "  the plug-in refuses the bus layout\n"
                  "  " << ExitCode::unwritableOutput  << "  an output file cannot be written\n"
                  "  " << ExitCode::pluginCallFailed  << "  the plug-in instance lacks what the command needs\n"
                  "  " << ExitCode::noDisplay         << "  no X display, or the editor's window cannot be shown or read\n";
    }

    const Command* findCommand (const juce::String& name)
    {
        for (const auto& command : commands)
            if (name == command.name)
                return &command;

        return nullptr;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray arguments (argv + 1, argc - 1);

    // With no arguments, the usage counts as an error: it goes to stderr with exit code 2. When
    // asked for, it goes to stdout with 0.
    if (arguments.isEmpty() || arguments[0] == "help" || arguments[0] == "--help")
    {
        printUsage (arguments.isEmpty() ? std::cerr : std::cout);
        return arguments.isEmpty() ? ExitCode::badArguments : ExitCode::success;
    }

    const auto* command = findCommand (arguments[0]);

    if (command == nullptr)
    {
        std::cerr << "vsthost: unknown command " << arguments[0].quoted() << " (try vsthost --help)\n";
        return ExitCode::badArguments;
    }

    // The command name is dropped, so Arguments sees only the command's own words.
    arguments.remove (0);

    // The hook runs before JUCE is initialised; snapshot uses it to set up X11 before any window
    // code starts.
    if (command->prepare != nullptr)
        command->prepare();

    // This thread becomes JUCE's message thread, on which every VST3 call is made.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // The try sits inside the initialiser's scope, so everything run creates, such as a
    // HostedPlugin, is destroyed before JUCE shuts down.
    try
    {
        // Errors raised while the arguments are parsed are caught here as well.
        Arguments commandArguments (arguments);
        return command->run (commandArguments);
    }
    catch (const CommandError& error)
    {
        // Prints e.g. "vsthost render: give either --block or --blocks, not both", then returns
        // the error's own exit code.
        std::cerr << "vsthost " << command->name << ": " << error.message << '\n';
        return error.exitCode;
    }
}
