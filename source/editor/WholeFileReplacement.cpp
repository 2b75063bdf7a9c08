#include "WholeFileReplacement.h"

namespace
{
    /** Writes the bytes into a file that does not exist yet; true only when the file on the
        disk then holds every one of them. */
    bool writeNewFile (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        {
            juce::FileOutputStream stream (file);

            if (stream.failedToOpen())
                return false;

            const auto written = bytes.isEmpty() || stream.write (bytes.getData(), bytes.getSize());

            // Pushes out what the stream still buffers and asks the system to put it on the
            // disk. A failure to sync shows in the status; a buffered write that fails, which
            // the stream does not report, shows in the size below.
            stream.flush();

            if (! written || stream.getStatus().failed())
                return false;
        }

        return file.getSize() == (juce::int64) bytes.getSize();
    }
}

bool replaceFileWhole (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target.exists() && ! target.hasWriteAccess())
        return false;

    // The temporary file is removed when this goes, unless it has been moved over the target.
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    return writeNewFile (temporary.getFile(), bytes)
        && temporary.overwriteTargetFileWithTemporary();
}
