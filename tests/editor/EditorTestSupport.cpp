/*
 * Each editor test opens a fresh editor once the base setup has neither skipped nor failed.
 * Afterwards it closes the editor and drains pending messages before the base teardown runs.
 */
#include "EditorTestSupport.h"

void EditorTest::SetUp()
{
    EditorWindowTest::SetUp();

    if (! IsSkipped() && ! HasFatalFailure())
        reopenEditor();
}

void EditorTest::TearDown()
{
    closeEditor();
    pumpMessagesFor (20);
    EditorWindowTest::TearDown();
}

int main (int argc, char** argv)
{
    return runWindowTests (argc, argv, "ventrel-editor-tests");
}
