#include "processor/PerturbationEngine.h"

#include <gtest/gtest.h>

TEST (PerturbationEngine, PrepareSizesTheFft)
{
    PerturbationEngine engine;
    engine.prepare (44100.0, 513);
    EXPECT_EQ (engine.getFftOrder(), 10);
    EXPECT_EQ (engine.getFftSize(), 1024);
    EXPECT_EQ (engine.getFftData().size(), 2048u);
}
