#include "VentrelPluginAudioProcessor.h"

#include <cmath>

namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    /** A stored value that reads as NaN would pass the parameter's range clamping and
        reach the host as NaN: such a child keeps the parameter's current value instead.
        The store matches the root's children to parameters by their id alone, whatever
        the element's name, so every child is looked at, not only PARAM elements. */
    void keepCurrentValuesInPlaceOfNaN (juce::ValueTree& state, juce::AudioProcessorValueTreeState& store)
    {
        for (auto child : state)
        {
            if (! child.hasProperty (valueProperty))
                continue;

            const auto stored = static_cast<float> (child.getProperty (valueProperty));

            if (! std::isnan (stored))
                continue;

            if (auto* parameter = store.getParameter (child.getProperty (idProperty).toString()))
                child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getValue()), nullptr);
        }
    }

    /** getXmlFromBinary hands the envelope's text to JUCE's XML parser as it finds it, and the
        parser trusts every UTF-8 lead byte: a truncated or malformed sequence makes it step over
        the terminating zero and read past the end of its buffer. This looks at exactly the bytes
        that getXmlFromBinary would read (from offset 8, the smaller of the count and the bytes
        present, up to the first zero byte) and says whether they are valid UTF-8. Data too short
        to hold a text, or with a count of 0 or less, passes: getXmlFromBinary reads no text
        from it. */
    bool envelopeTextIsValidUTF8 (const void* data, int sizeInBytes)
    {
        constexpr int textOffset = 8;

        if (sizeInBytes <= textOffset)
            return true;

        const auto count = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

        if (count <= 0)
            return true;

        const auto* text = static_cast<const char*> (data) + textOffset;
        return juce::CharPointer_UTF8::isValidString (text, juce::jmin (sizeInBytes - textOffset, count));
    }
}

void VentrelPluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VentrelPluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Text that is not valid UTF-8 is unreadable, like any other damaged state: nothing changes.
    // Every state JUCE's XML writer produced is valid UTF-8, so no saved project is refused.
    if (! envelopeTextIsValidUTF8 (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    keepCurrentValuesInPlaceOfNaN (restored, parameters);
    parameters.replaceState (restored);
}
