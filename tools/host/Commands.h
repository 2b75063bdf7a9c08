#pragma once

#include "Arguments.h"

/** One sub-command of vsthost: its name, its synopsis and description for the usage text, and
    its entry point, which returns the exit code or throws a CommandError.
*/
struct Command
{
    const char* name;
    const char* usage;
    const char* description;
    int (*run) (Arguments&);
};

int runInfo (Arguments&);
int runRender (Arguments&);
int runSaveState (Arguments&);
int runCompare (Arguments&);
int runGenerate (Arguments&);
