#include "FileSystemFaults.h"
#include "JobWindowTestSupport.h"

#include "editor/WholeFileReplacement.h"

// A full disk met by a small result, which the file stream holds in its buffer until the end,
// and by a large one, which it writes at once: neither may leave part of the bytes behind.
TEST (WholeFileReplacement, AFullDiskLeavesTheFolderAsItWas)
{
    const struct
    {
        std::size_t size;
        rlim_t room;
        bool olderFile;
    } cases[] = {
        { 1000,   500,   true },
        { 1000,   500,   false },
        { 100000, 61440, true },
        { 100000, 61440, false },
    };

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto target = folder.getFile().getChildFile ("result.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.size) + " bytes, room for " + juce::String ((int) c.room)
                      + (c.olderFile ? ", over an older file" : ", no earlier file"));

        target.deleteFile();

        if (c.olderFile)
        {
            ASSERT_TRUE (target.replaceWithText ("an older result"));
        }

        const auto filesBefore = readFilesBelow (folder.getFile());
        juce::MemoryBlock bytes (c.size);
        bytes.fillWith (0x5a);

        {
            const ScopedFileSizeLimit diskFull (c.room);
            EXPECT_FALSE (replaceFileWhole (target, bytes));
        }

        EXPECT_TRUE (readFilesBelow (folder.getFile()) == filesBefore);
        EXPECT_TRUE (replaceFileWhole (target, bytes)) << "with room again";
        EXPECT_EQ (target.getSize(), (juce::int64) c.size);
    }
}
