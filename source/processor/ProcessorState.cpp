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
}

void VentrelPluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VentrelPluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    keepCurrentValuesInPlaceOfNaN (restored, parameters);
    parameters.replaceState (restored);
}
