#pragma once

#include "Arguments.h"

/** One sub-command of vsthost: its name, its synopsis and description for the usage text, its
    entry point, which returns the exit code or throws a CommandError, and for commands that open
    windows a preparation that must run before JUCE starts.
*/
struct Command
{
    const char* name;
    const char* usage;
    const char* description;
    int (*run) (Arguments&);
    void (*prepare)() = nullptr;
};

int runInfo (Arguments&);
int runRender (Arguments&);
int runSaveState (Arguments&);
int runCompare (Arguments&);
int runGenerate (Arguments&);
int runSnapshot (Arguments&);
void prepareSnapshot();
