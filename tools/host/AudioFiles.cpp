/*
 * Loads a whole WAV file into a float buffer and writes a buffer out as a 32-bit WAV, turning each
 * failure into a CommandError whose exit code tells input failures from output ones.
 */
#include "AudioFiles.h"

AudioFile readWav (const juce::File& file)
{
    const auto fail = [&file] (const juce::String& reason)
    {
        return CommandError { ExitCode::unreadableInput, "cannot read WAV file " + file.getFullPathName().quoted() + ": " + reason };
    };

    if (! file.existsAsFile())
        throw fail ("no such file");

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (! stream->openedOk())
        throw fail ("cannot open it");

    // The stream is handed to the reader, which deletes it; the true argument makes JUCE delete it
    // too when no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));

    if (reader == nullptr)
        throw fail ("not a WAV file");

    // The buffer is sized in ints, so longer files cannot fit; a file with channels but no samples
    // still passes.
    if (reader->numChannels == 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
        throw fail ("unsupported channel count or length");

    AudioFile result;
    result.sampleRate = reader->sampleRate;
    result.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);

    if (! reader->read (&result.samples, 0, (int) reader->lengthInSamples, 0, true, true))
        throw fail ("its samples cannot be read");

    return result;
}

void writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    const auto fail = [&file]
    {
        return CommandError { ExitCode::unwritableOutput, "cannot write WAV file " + file.getFullPathName().quoted() };
    };

    // deleteFile also succeeds when no file exists, so this fails only when an existing file
    // cannot be removed.
    if (! file.deleteFile())
        throw fail();

    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        throw fail();

    // Asks for 32 bits per sample, no metadata and quality index 0.
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(),
                                                                                              sampleRate,
                                                                                              (unsigned int) samples.getNumChannels(),
                                                                                              32,
                                                                                              {},
                                                                                              0));
    // On failure the stream is still held by its unique_ptr and is closed when that goes out of
    // scope.
    if (writer == nullptr)
        throw fail();

    stream.release(); // the writer owns the stream now

    if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()) || ! writer->flush())
        throw fail();
}
