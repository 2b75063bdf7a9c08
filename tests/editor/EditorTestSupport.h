#pragma once

#include "EditorWindowTest.h"
#include "FileDialogFinding.h"
#include "MessagePumping.h"
#include "WindowTestEnvironment.h"

/** Opens the processor's editor in a host window for each test and closes it afterwards.
    Tests are skipped when there is no X display. */
class EditorTest : public EditorWindowTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};
