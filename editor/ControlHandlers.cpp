#include "editor/Tarsel2PluginWindow.h"

#include "editor/Tarsel2Editor.h"
#include "effect/Tarsel2.h"

// Skeleton: the handlers fill this in.
void Tarsel2PluginWindow::mouseDown (const juce::MouseEvent&) {}
void Tarsel2PluginWindow::sliderValueChanged (juce::Slider*) {}
void Tarsel2PluginWindow::sliderDragStarted (juce::Slider*) {}
void Tarsel2PluginWindow::sliderDragEnded (juce::Slider*) {}
void Tarsel2PluginWindow::buttonClicked (juce::Button*) {}
void Tarsel2PluginWindow::comboBoxChanged (juce::ComboBox*) {}
void Tarsel2PluginWindow::changeListenerCallback (juce::ChangeBroadcaster*) {}
void Tarsel2PluginWindow::actionListenerCallback (const juce::String&) {}
void Tarsel2PluginWindow::setParameterWithGesture (juce::AudioProcessorParameter*, float) {}
void Tarsel2PluginWindow::selectModeChoice (int) {}
void Tarsel2PluginWindow::toggleOversampling() {}
void Tarsel2PluginWindow::randomize() {}
void Tarsel2PluginWindow::copyStateToClipboard() {}
void Tarsel2PluginWindow::pasteStateFromClipboard() {}
void Tarsel2PluginWindow::showNotifications() {}
void Tarsel2PluginWindow::showLinksMenu() {}
void Tarsel2PluginWindow::buildLinksMenu() {}
void Tarsel2PluginWindow::savePresetDialog() {}
void Tarsel2PluginWindow::confirmDeletePreset() {}
void Tarsel2PluginWindow::showOptionsMenu() {}

Tarsel2& Tarsel2PluginWindow::getOptionsProcessor() { return processor; }
wendle::SettingsStore& Tarsel2PluginWindow::getOptionsSettings() { return settings; }
juce::Component& Tarsel2PluginWindow::getOptionsComponent() { return *this; }
void Tarsel2PluginWindow::importOlderPresets() {}
void Tarsel2PluginWindow::rebuildImages() {}
void Tarsel2PluginWindow::setEditorBounds (int, int) {}
void Tarsel2PluginWindow::applyLeftHandedMouse (bool) {}
void Tarsel2PluginWindow::applyAcceleratedDrawing (bool) {}
void Tarsel2PluginWindow::showAbout() {}
