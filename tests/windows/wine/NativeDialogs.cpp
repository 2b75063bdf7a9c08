/*
 * Accepts a native Windows dialog found by its exact title by posting it an OK button click.
 */
#include "NativeDialogs.h"

#include <windows.h>

bool acceptNativeDialog (const juce::String& title)
{
    auto* dialog = FindWindowW (nullptr, title.toWideCharPointer());

    if (dialog == nullptr || ! IsWindowVisible (dialog))
        return false;

    PostMessageW (dialog, WM_COMMAND, MAKEWPARAM (IDOK, BN_CLICKED), (LPARAM) GetDlgItem (dialog, IDOK));
    return true;
}
