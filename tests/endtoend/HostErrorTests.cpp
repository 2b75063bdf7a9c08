/*
 * Checks, for each error case, that the host exits with the expected code and prints exactly one
 * error line containing the expected text. The host must print nothing on stdout and write no
 * output file, and the code must appear in the host's usage text. Each case's arguments carry
 * placeholders, which `fillIn` replaces with paths made in the test's scratch folder.
 */
#include "EndToEndFixture.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace
{
    /** Arguments hold placeholders that the test fills in: {bundle}, {input}, {junk}, {output}. */
    struct ErrorCase
    {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        const char* messagePart;
    };

    // Exit code 2 covers command-line mistakes. Code 3 covers a bundle that is missing or is not a
    // plug-in, and 4 covers input files that cannot be read.
    const ErrorCase errorCases[] {
        { "MissingBundle",     { "render", "/nonexistent/Ventrel Mavel.vst3", "{input}", "{output}" }, 3, "no such bundle" },
        { "NotABundle",        { "info", "{input}" },                                             3, "no VST3 plug-in" },
        { "UnreadableWav",     { "render", "{bundle}", "{junk}", "{output}" },                    4, "not a WAV file" },
        { "MissingWav",        { "render", "{bundle}", "{input}.missing", "{output}" },           4, "no such file" },
        { "MissingStateFile",  { "render", "{bundle}", "{input}", "{output}", "--state-in", "{junk}.missing" }, 4, "cannot read state file" },
        { "UnknownParameter",  { "render", "{bundle}", "{input}", "{output}", "--param", "loudness=1" }, 2, "no parameter \"loudness\"" },
        { "BadMode",           { "render", "{bundle}", "{input}", "{output}", "--mode", "fast" }, 2, "--mode" },
        { "MissingOutput",     { "render", "{bundle}", "{input}" },                               2, "missing <out.wav>" },
        { "UnknownCommand",    { "play", "{input}" },                                             2, "unknown command" }
    };

    // Gives each case a short name in gtest's failure output instead of a byte dump of the struct.
    void PrintTo (const ErrorCase& testCase, std::ostream* stream)
    {
        *stream << testCase.name;
    }

    class HostError : public EndToEnd, public ::testing::WithParamInterface<ErrorCase>
    {
    protected:
        // The vector is taken by value so that the shared case table is not changed. Only the
        // first occurrence of each placeholder in an argument is replaced, so "{input}.missing"
        // becomes the input path followed by ".missing".
        std::vector<std::string> fillIn (std::vector<std::string> arguments)
        {
            const std::pair<std::string, std::string> placeholders[] {
                { "{bundle}", pluginBundle() }, { "{input}", input }, { "{junk}", junk }, { "{output}", output }
            };

            for (auto& argument : arguments)
                for (const auto& [placeholder, value] : placeholders)
                    if (const auto at = argument.find (placeholder); at != std::string::npos)
                        argument.replace (at, placeholder.size(), value);

            return arguments;
        }

        std::string input, junk, output;
    };
}

TEST_P (HostError, FailsWithTheDocumentedCodeAndOneLine)
{
    const auto& expected = GetParam();

    input = generate ("input.wav", 2);
    junk = path ("junk.wav");
    output = path ("output.wav");
    // The junk file has a .wav name but holds plain text.
    std::ofstream (junk) << "this is not audio\n";

    const auto run = runHost (fillIn (expected.arguments));

    EXPECT_EQ (run.exitCode, expected.exitCode);

    // A Debug build of JUCE may print its own lines first; the host's error is one line of its own.
    std::vector<std::string> errorLines;
    std::istringstream err (run.err);

    // `rfind` with start position 0 tests only for a "vsthost" prefix, which keeps the host's own
    // lines and drops any others.
    for (std::string line; std::getline (err, line);)
        if (line.rfind ("vsthost", 0) == 0)
            errorLines.push_back (line);

    ASSERT_EQ (errorLines.size(), 1u) << run.err;
    EXPECT_NE (errorLines[0].find (expected.messagePart), std::string::npos) << run.err;
    EXPECT_TRUE (run.out.empty()) << run.out;
    // No output file may be left behind, not even a partial one.
    EXPECT_FALSE (exists (output));

    const auto usage = runHost ({ "--help" }).out;
    // This matches a usage line made of a newline, spaces, the code, spaces and then text. For
    // code 4, "\n  4  cannot read..." would match, but a 4 inside a sentence would not.
    const std::regex documented ("\n +" + std::to_string (expected.exitCode) + " +\\S");
    EXPECT_TRUE (std::regex_search (usage, documented)) << "exit code " << expected.exitCode << " is not in the usage text";
}

INSTANTIATE_TEST_SUITE_P (Host, HostError, ::testing::ValuesIn (errorCases),
                          [] (const auto& info) { return std::string (info.param.name); });
