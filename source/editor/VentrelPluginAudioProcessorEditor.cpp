#include "VentrelPluginAudioProcessorEditor.h"

#include "VersionLine.h"
#include "../cloud/StatusLine.h"
#include "../processor/VentrelPluginAudioProcessor.h"

VentrelPluginAudioProcessorEditor::VentrelPluginAudioProcessorEditor (VentrelPluginAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p)
{
    // The host cannot resize the window: the editor keeps the framework's default of
    // not being resizable, so there is no resize corner either.
    setSize (520, 300);

    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff0b1016));

    versionLabel.setJustificationType (juce::Justification::centredLeft);
    versionLabel.setColour (juce::Label::textColourId, juce::Colour (0xff7a8fa3));
    versionLabel.setText (getVersionLine(), juce::dontSendNotification);
    addAndMakeVisible (versionLabel);

    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, readyColour);
    statusLabel.setText ("Ready", juce::dontSendNotification);
    addAndMakeVisible (statusLabel);

    chooseButton.setButtonText ("Choose WAV...");
    chooseButton.onClick = [this] { chooseInputFile(); };
    chooseButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1a2633));
    chooseButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff223547));
    chooseButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffd6e8ff));
    chooseButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffd6e8ff));
    addAndMakeVisible (chooseButton);

    fileLabel.setJustificationType (juce::Justification::centredLeft);
    fileLabel.setColour (juce::Label::textColourId, juce::Colour (0xffb8c7d9));
    fileLabel.setText ("No file selected", juce::dontSendNotification);
    addAndMakeVisible (fileLabel);

    processButton.setButtonText ("Process & save...");
    processButton.onClick = [this] { startProcessing(); };
    processButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2d6a6a));
    processButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff358080));
    processButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff0fffe));
    processButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff0fffe));
    addAndMakeVisible (processButton);
}

VentrelPluginAudioProcessorEditor::~VentrelPluginAudioProcessorEditor()
{
    // A job that is still running sees this at its next check and ends quietly. The
    // members then go in reverse order, taking an open dialog with them unanswered.
    editorAlive->store (false);
}

void VentrelPluginAudioProcessorEditor::resized()
{
    constexpr int margin = 18;

    const auto areaWidth  = juce::jmax (0, getWidth()  - 2 * margin);
    const auto areaHeight = juce::jmax (0, getHeight() - 2 * margin);

    // The version line is the bottom strip of the area inside the margin.
    const auto versionHeight = juce::jmin (20, areaHeight);
    versionLabel.setBounds (margin, margin + areaHeight - versionHeight, areaWidth, versionHeight);
    const auto restHeight = areaHeight - versionHeight;

    // The controls sit in a panel in the bottom-right corner of what is left, whose
    // rightmost 20 pixels stay free. Every strip and gap takes at most what remains.
    const auto panelWidth  = juce::jmin (332, areaWidth);
    const auto panelHeight = juce::jmin (132, restHeight);
    const auto panelX = margin + areaWidth - panelWidth;
    const auto panelY = margin + restHeight - panelHeight;
    const auto contentWidth = juce::jmax (0, panelWidth - 20);

    const auto firstRowHeight = juce::jmin (34, panelHeight);
    const auto chooseWidth = juce::jmin (158, contentWidth);
    const auto chooseGap = juce::jmin (8, contentWidth - chooseWidth);
    chooseButton.setBounds (panelX, panelY, chooseWidth, firstRowHeight);
    fileLabel.setBounds (panelX + chooseWidth + chooseGap, panelY,
                         contentWidth - chooseWidth - chooseGap, firstRowHeight);

    const auto belowFirstRow = panelHeight - firstRowHeight;
    const auto processGap = juce::jmin (12, belowFirstRow);
    const auto processHeight = juce::jmin (38, belowFirstRow - processGap);
    processButton.setBounds (panelX, panelY + firstRowHeight + processGap, contentWidth, processHeight);

    const auto belowProcess = belowFirstRow - processGap - processHeight;
    const auto statusGap = juce::jmin (12, belowProcess);
    statusLabel.setBounds (panelX, processButton.getY() + processHeight + statusGap,
                           contentWidth, juce::jmin (28, belowProcess - statusGap));
}
