#pragma once

#include "HostRunner.h"

#include <gtest/gtest.h>

/** What `vsthost compare` reports about two WAV files. */
struct Comparison
{
    std::string samples, channels;
    double maxAbsDifference = -1.0;
    double rmsDifference = -1.0;
    int nonFiniteSamples = -1;
    bool bitIdentical = false;
};

/** Each test gets a scratch folder of its own, removed afterwards. */
class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path (const std::string& name) const;

    /** Writes a test signal of two seconds at 48000 Hz with this many channels; returns its path. */
    std::string generate (const std::string& name, int channels);

    HostRun render (const std::string& input, const std::string& output, const std::vector<std::string>& options = {});
    HostRun saveState (const std::string& stateFile, const std::vector<std::string>& options);
    Comparison compare (const std::string& a, const std::string& b);

    static bool exists (const std::string& file);
    static std::string readBytes (const std::string& file);

private:
    std::string folder;
};
