/*
 * Loads the plug-in at 48000 Hz with 512-sample blocks, applies the --param settings and, without
 * preparing the instance, writes its state to a file that render reads back with --state-in.
 */
#include "Commands.h"
#include "HostedPlugin.h"
#include "StateFiles.h"

int runSaveState (Arguments& arguments)
{
    const auto parameterSettings = arguments.takeRepeatedOption ("--param");
    const auto bundle = Arguments::toFile (arguments.takePositional ("<bundle>"));
    const auto stateFile = Arguments::toFile (arguments.takePositional ("<out-file>"));
    arguments.expectNothingLeft();

    HostedPlugin plugin (bundle, 48000.0, 512);
    plugin.applyParameterSettings (parameterSettings);

    juce::MemoryBlock state;
    plugin.getInstance().getStateInformation (state);
    writeStateFile (stateFile, state);
    return ExitCode::success;
}
