#include "FileSystemFaults.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

ScopedFileSizeLimit::ScopedFileSizeLimit (rlim_t maxFileSize)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ (sigaction (SIGXFSZ, &ignore, &previousAction), 0);

    EXPECT_EQ (getrlimit (RLIMIT_FSIZE, &previousLimit), 0);

    // Only the soft limit: lowering the hard one could not be undone without root.
    auto lowered = previousLimit;
    lowered.rlim_cur = std::min (maxFileSize, previousLimit.rlim_max);
    EXPECT_EQ (setrlimit (RLIMIT_FSIZE, &lowered), 0);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    EXPECT_EQ (setrlimit (RLIMIT_FSIZE, &previousLimit), 0);
    EXPECT_EQ (sigaction (SIGXFSZ, &previousAction, nullptr), 0);
}

//==============================================================================
ScopedOrdinaryUser::ScopedOrdinaryUser (const juce::File& folderToHandOver)
{
    if (geteuid() != 0)
        return;

    const auto* nobody = getpwnam ("nobody");

    if (nobody == nullptr)
    {
        ADD_FAILURE() << "no user \"nobody\" to run as";
        return;
    }

    const auto user = nobody->pw_uid;
    const auto group = nobody->pw_gid;

    const auto handOver = [user, group] (const juce::File& item)
    {
        EXPECT_EQ (lchown (item.getFullPathName().toRawUTF8(), user, group), 0) << item.getFullPathName();
    };

    handOver (folderToHandOver);

    for (const auto& entry : juce::RangedDirectoryIterator (folderToHandOver, true, "*", juce::File::findFilesAndDirectories))
        handOver (entry.getFile());

    previousGroups.resize ((std::size_t) std::max (getgroups (0, nullptr), 0));
    previousGroups.resize ((std::size_t) std::max (getgroups ((int) previousGroups.size(), previousGroups.data()), 0));
    previousDumpable = prctl (PR_GET_DUMPABLE);

    // The groups first: once the process is no longer root, it may not change them. glibc
    // applies each change to every thread of the process.
    switched = true;
    const auto asNobody = setgroups (0, nullptr) == 0
                       && setresgid (group, group, 0) == 0
                       && setresuid (user, user, 0) == 0;

    EXPECT_TRUE (asNobody) << "could not switch to the user \"nobody\"";
}

ScopedOrdinaryUser::~ScopedOrdinaryUser()
{
    if (! switched)
        return;

    // The user first, which gives back the right to set the groups.
    const auto restored = setresuid (0, 0, 0) == 0
                       && setresgid (0, 0, 0) == 0
                       && setgroups (previousGroups.size(), previousGroups.data()) == 0;

    EXPECT_TRUE (restored) << "could not switch back to root";

    // Changing the user cleared the flag that lets this process be inspected and dumped.
    prctl (PR_SET_DUMPABLE, previousDumpable);
}

bool mayWrite (const juce::File& fileOrFolder)
{
    return access (fileOrFolder.getFullPathName().toRawUTF8(), W_OK) == 0;
}
