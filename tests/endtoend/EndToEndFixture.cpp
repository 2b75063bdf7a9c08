/*
 * Gives each end-to-end test its own temporary folder. It also wraps the host program's commands
 * (generate, render, save-state and compare) as calls that build the argument list and pass it to
 * `runHost`. `compare` turns the host's "key: value" report into a `Comparison`.
 */
#include "EndToEndFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

void EndToEnd::SetUp()
{
    // The six X characters are replaced in place with a unique suffix. The folder is created with
    // owner-only access.
    auto pattern = (std::filesystem::temp_directory_path() / "ventrel-endtoend-XXXXXX").string();
    // On failure the assertion returns before `folder` is set, so `TearDown` finds it empty and
    // removes nothing.
    ASSERT_NE (mkdtemp (pattern.data()), nullptr);
    folder = pattern;
}

void EndToEnd::TearDown()
{
    if (! folder.empty())
        std::filesystem::remove_all (folder);
}

std::string EndToEnd::path (const std::string& name) const
{
    return (std::filesystem::path (folder) / name).string();
}

std::string EndToEnd::generate (const std::string& name, int channels)
{
    const auto file = path (name);
    // Every generated signal is 2 seconds at 48000 Hz, that is, 96000 frames per channel.
    const auto run = runHost ({ "generate", file, "--seconds", "2", "--rate", "48000", "--channels", std::to_string (channels) });
    EXPECT_EQ (run.exitCode, 0) << run.err;
    return file;
}

HostRun EndToEnd::render (const std::string& input, const std::string& output, const std::vector<std::string>& options)
{
    std::vector<std::string> arguments { "render", pluginBundle(), input, output };
    arguments.insert (arguments.end(), options.begin(), options.end());
    return runHost (arguments);
}

HostRun EndToEnd::saveState (const std::string& stateFile, const std::vector<std::string>& options)
{
    std::vector<std::string> arguments { "save-state", pluginBundle(), stateFile };
    arguments.insert (arguments.end(), options.begin(), options.end());
    return runHost (arguments);
}

Comparison EndToEnd::compare (const std::string& a, const std::string& b)
{
    const auto run = runHost ({ "compare", a, b });
    EXPECT_EQ (run.exitCode, 0) << run.err;

    auto report = parseReport (run.out);
    // A missing key fails the test and yields -1, the same value `Comparison` starts with. A
    // present key must hold a number, or `std::stod` throws.
    const auto number = [&report] (const std::string& key)
    {
        EXPECT_EQ (report.count (key), 1u) << "no \"" << key << "\" in the comparison";
        return report.count (key) == 1 ? std::stod (report[key]) : -1.0;
    };

    Comparison comparison;
    // These two fields stay as text. `operator[]` gives an empty string for a missing key, without
    // failing the test.
    comparison.samples = report["samples"];
    comparison.channels = report["channels"];
    comparison.maxAbsDifference = number ("max abs difference");
    comparison.rmsDifference = number ("rms difference");
    comparison.nonFiniteSamples = (int) number ("non-finite samples");
    // Any answer other than exactly "yes" counts as not bit-identical.
    comparison.bitIdentical = report["bit-identical"] == "yes";
    return comparison;
}

bool EndToEnd::exists (const std::string& file)
{
    return std::filesystem::exists (file);
}

std::string EndToEnd::readBytes (const std::string& file)
{
    std::ifstream stream (file, std::ios::binary);
    // A missing file gives an empty string, because the stream fails before yielding any bytes.
    return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
}
