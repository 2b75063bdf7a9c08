#pragma once

#include <map>
#include <string>
#include <vector>

/** What one run of vsthost left behind. */
struct HostRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

/** Runs the built vsthost with these arguments (no shell involved) and waits for it. */
HostRun runHost (const std::vector<std::string>& arguments);

/** The "key: value" lines of a vsthost report, by key. */
std::map<std::string, std::string> parseReport (const std::string& text);

/** The bundle under test and the host program, as the build placed them. */
std::string pluginBundle();
std::string hostProgram();
