#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

/** While it exists, a write that would take any file of this process past the given size
    stops there, as on a disk that is full: the system writes what fits and then refuses
    the rest (EFBIG). SIGXFSZ, which would otherwise end the process, is ignored meanwhile.
    The limit and the signal's handling are restored when it goes. Needs neither root nor
    a mount. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t maxFileSize);
    ~ScopedFileSizeLimit();

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit previousLimit {};
    struct sigaction previousAction {};
};

/** While it exists, the process acts as an ordinary user, who meets the permissions of files
    and folders, even when the tests run as root, who does not (the system lets root write a
    read-only file, and JUCE's File::hasWriteAccess says yes to root for every existing file).

    Started as root, it first hands the folder and everything in it to the user "nobody",
    then makes nobody the real and effective user and group of the whole process, with no
    supplementary groups; root stays the saved user and group, to which the process returns
    when this goes. Started as anyone else, it changes nothing: that user already meets the
    permissions. */
class ScopedOrdinaryUser
{
public:
    explicit ScopedOrdinaryUser (const juce::File& folderToHandOver);
    ~ScopedOrdinaryUser();

    ScopedOrdinaryUser (const ScopedOrdinaryUser&) = delete;
    ScopedOrdinaryUser& operator= (const ScopedOrdinaryUser&) = delete;

private:
    bool switched = false;      // started as root, and the switch was tried
    std::vector<gid_t> previousGroups;
    int previousDumpable = 1;
};

/** Whether this process, as it runs now, may write to the file or folder. */
bool mayWrite (const juce::File& fileOrFolder);
