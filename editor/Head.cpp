#include "editor/Head.h"

// Skeleton: the panel's builder fills this in.
Head::Head() = default;
Head::~Head() = default;
void Head::setup (juce::AudioProcessorParameter* p) { parameter = p; }
void Head::setValue (float) {}
void Head::setFont (const juce::Font& font) { noteFont = font; }
void Head::setLeftHandedMouse (bool on) { leftHanded = on; }
void Head::setMenuLookAndFeel (juce::LookAndFeel*) {}
void Head::rebuildSyncMenu() {}
void Head::mouseDown (const juce::MouseEvent&) {}
void Head::paint (juce::Graphics&) {}
void Head::sliderValueChanged (juce::Slider*) {}
void Head::sliderDragStarted (juce::Slider*) {}
void Head::sliderDragEnded (juce::Slider*) {}
