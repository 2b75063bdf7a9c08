/*
 * Runs the host program as a child process with the given arguments and waits for it to finish.
 * Its stdout and stderr go to two unnamed temporary files, which are read back into a `HostRun`
 * along with the exit code. `parseReport` splits the host's "key: value" lines into a map.
 * `pluginBundle` and `hostProgram` return paths that are fixed when the tests are compiled.
 */
#include "HostRunner.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    /** An unnamed temporary file that captures one output stream of the child. */
    struct CaptureFile
    {
        CaptureFile()
        {
            // `mkstemp` needs a writable buffer, and it fills in the Xs in place.
            char name[] = "/tmp/vsthost-capture-XXXXXX";
            descriptor = mkstemp (name);

            if (descriptor < 0)
                throw std::runtime_error ("cannot create a capture file");

            // The name is removed at once. The descriptor keeps the file alive, and the file
            // disappears when the descriptor is closed.
            unlink (name);
        }

        ~CaptureFile()  { close (descriptor); }

        std::string read() const
        {
            std::string text;
            char chunk[4096];
            // The child shares this descriptor's file offset, which is left at the end of what it
            // wrote, so the file is read again from the start.
            lseek (descriptor, 0, SEEK_SET);

            for (auto count = ::read (descriptor, chunk, sizeof (chunk)); count > 0; count = ::read (descriptor, chunk, sizeof (chunk)))
                text.append (chunk, (size_t) count);

            return text;
        }

        int descriptor = -1;
    };
}

HostRun runHost (const std::vector<std::string>& arguments)
{
    std::vector<std::string> commandLine { hostProgram() };
    commandLine.insert (commandLine.end(), arguments.begin(), arguments.end());

    std::vector<char*> argv;

    for (auto& argument : commandLine)
        argv.push_back (argument.data());

    // `posix_spawn` needs the argument list to end with a null pointer.
    argv.push_back (nullptr);

    CaptureFile out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, out.descriptor, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, err.descriptor, STDERR_FILENO);

    pid_t child = 0;
    // `argv[0]` is used as a path and is not looked up on `PATH`. The child inherits this
    // process's environment, including `DISPLAY`.
    const auto spawnResult = posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (spawnResult != 0)
        throw std::runtime_error ("cannot start " + commandLine.front());

    int status = 0;
    waitpid (child, &status, 0);

    HostRun run;
    // A child killed by a signal reports 128 plus the signal number, the same way shells do.
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    run.out = out.read();
    run.err = err.read();
    return run;
}

std::map<std::string, std::string> parseReport (const std::string& text)
{
    std::map<std::string, std::string> report;
    std::istringstream lines (text);

    for (std::string line; std::getline (lines, line);)
    {
        // Only the first ": " splits a line, so a value may contain more colons. Lines without ":
        // " are skipped, and a repeated key keeps its last value.
        const auto colon = line.find (": ");

        if (colon != std::string::npos)
            report[line.substr (0, colon)] = line.substr (colon + 2);
    }

    return report;
}

std::string pluginBundle()  { return VENTREL_PLUGIN_BUNDLE; }
std::string hostProgram()   { return VENTREL_VSTHOST_PATH; }
