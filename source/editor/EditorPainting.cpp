#include "VentrelPluginAudioProcessorEditor.h"

void VentrelPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A dark diagonal gradient over the whole window.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b1016), 0.0f, 0.0f,
                                             juce::Colour (0xff0e1822), w, h, false));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));

    // The upper half of a disc whose centre lies just left of the window, outlined
    // along its arc only.
    juce::Path halfDisc;
    halfDisc.addCentredArc (-16.0f, h * 0.5f, 54.0f, 54.0f, 0.0f,
                            -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.setColour (juce::Colour ((juce::uint8) 0x15, (juce::uint8) 0x2a, (juce::uint8) 0x36, 0.85f));
    g.fillPath (halfDisc);
    g.setColour (juce::Colour ((juce::uint8) 0x3d, (juce::uint8) 0xd6, (juce::uint8) 0xc6, 0.35f));
    g.strokePath (halfDisc, juce::PathStrokeType (1.0f));

    // Three dots on the disc's left edge, fading from top to bottom.
    for (int i = 0; i < 3; ++i)
    {
        const auto alpha = 0.35f - 0.06f * (float) i;
        g.setColour (juce::Colour ((juce::uint8) 0x5e, (juce::uint8) 0xe0, (juce::uint8) 0xd0, alpha));
        g.fillEllipse (14.0f, h * 0.5f + (float) (i - 1) * 11.0f - 2.0f, 4.0f, 4.0f);
    }

    // A rounded panel shape that runs off the bottom-right corner.
    juce::Path panel;
    panel.addRoundedRectangle (w - 210.0f, h - 118.0f, 240.0f, 140.0f, 18.0f);
    g.setColour (juce::Colour::fromRGBA (0x15, 0x30, 0x38, 140));
    g.fillPath (panel);

    juce::Path upperTriangle;
    upperTriangle.startNewSubPath (0.42f * w, 0.0f);
    upperTriangle.lineTo (w, 0.0f);
    upperTriangle.lineTo (w, 0.48f * h);
    upperTriangle.closeSubPath();
    g.setColour (juce::Colour::fromRGBA (0x1b, 0x3a, 0x4a, 61));
    g.fillPath (upperTriangle);

    juce::Path lowerTriangle;
    lowerTriangle.startNewSubPath (0.0f, 0.72f * h);
    lowerTriangle.lineTo (0.45f * w, h);
    lowerTriangle.lineTo (0.0f, h);
    lowerTriangle.closeSubPath();
    g.setColour (juce::Colour::fromRGBA (0x0d, 0x24, 0x30, 89));
    g.fillPath (lowerTriangle);

    // The title and subtitle, a block of 56 pixels centred in the space above the
    // controls' panel, inside the window's 18-pixel margin.
    const auto areaWidth  = juce::jmax (w - 36.0f, 0.0f);
    const auto areaHeight = juce::jmax (h - 36.0f, 0.0f);
    const auto restHeight = areaHeight - juce::jmin (areaHeight, 20.0f);
    const auto titleY = (restHeight - juce::jmin (restHeight, 132.0f)) * 0.5f + 18.0f - 28.0f;
    const auto textWidth = juce::roundToInt (areaWidth);

    g.setColour (juce::Colour ((juce::uint8) 0xe9, (juce::uint8) 0xf7, (juce::uint8) 0xff, 0.96f));
    g.setFont (juce::Font (28.0f, juce::Font::bold));
    g.drawFittedText ("Ventrel", 18, juce::roundToInt (titleY), textWidth, 38, juce::Justification::centred, 1);

    g.setFont (juce::Font (13.0f, juce::Font::plain));
    g.setColour (juce::Colour::fromRGBA (0x9b, 0xd4, 0xc9, 224));
    g.drawFittedText ("Cloud process - local save", 18, juce::roundToInt (titleY + 38.0f), textWidth, 18,
                      juce::Justification::centred, 1);
}
