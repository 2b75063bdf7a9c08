#pragma once

#include <juce_core/juce_core.h>

/** The exit codes of vsthost; the usage text lists them. */
namespace ExitCode
{
    enum
    {
        success           = 0,
        badArguments      = 2,
        pluginUnavailable = 3,
        unreadableInput   = 4,
        layoutRefused     = 5,
        unwritableOutput  = 6,
        pluginCallFailed  = 7,
        noDisplay         = 8
    };
}

/** Thrown by a command to end the program with a one-line message on stderr and the given
    exit code; main() catches it.
*/
struct CommandError
{
    int exitCode;
    juce::String message;
};
