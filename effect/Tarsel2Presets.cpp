// Preset files: the state element as a small XML file in the presets folder.

#include "effect/Tarsel2.h"

#include "effect/PresetFiles.h"
#include "framework/WendleParameterBool.h"
#include "framework/WendleParameterChoice.h"
#include "framework/WendleParameterFloat.h"
#include "framework/XmlFileWriter.h"
#include "framework/XmlIntake.h"
#include "platform/FileAccess.h"

namespace
{
void makeCurrentValueDefault (juce::AudioProcessorParameter& parameter)
{
    if (auto* f = dynamic_cast<wendle::WendleParameterFloat*> (&parameter))
        f->setDefaultToCurrentValue();
    else if (auto* b = dynamic_cast<wendle::WendleParameterBool*> (&parameter))
        b->setDefaultToCurrentValue();
    else if (auto* c = dynamic_cast<wendle::WendleParameterChoice*> (&parameter))
        c->setDefaultToCurrentValue();
}
} // namespace

void Tarsel2::loadPresetFile (const juce::String& path)
{
    // The path becomes the current preset even when the file is then refused.
    setCurrentPreset (path);

    if (! juce::File::isAbsolutePath (path))
        return;

    // Too large a file, or anything but a regular file (a FIFO would block a
    // plain open), is refused before anything is read from it.
    std::unique_ptr<juce::XmlElement> state;

    if (PresetFiles::readState (juce::File (path), state))
        applyStateXml (state.get(), true);
}

juce::Result Tarsel2::savePresetFile (const juce::File& file)
{
    const auto state = createStateXml();

    if (file.getFullPathName().isNotEmpty())
        wendle::platform::createFolders (file.getParentDirectory());

    if (! wendle::writeXmlToFile (state, file))
        return juce::Result::fail ("The preset could not be saved as \"" + file.getFullPathName() + "\".");

    return juce::Result::ok();
}

void Tarsel2::loadInitialPreset()
{
    const juce::File file (settings.getPresetsFolder() + "/" + PresetFiles::initialPresetName);

    if (wendle::platform::kindOf (file) == wendle::platform::FileKind::regularFile)
    {
        loadPresetFile (file.getFullPathName());

        // Whatever the file gave (or the values in force when it was refused)
        // becomes every parameter's default, so a missing attribute in a later
        // state falls back to the user's own starting point.
        for (auto* parameter : getParameters())
            if (parameter != nullptr)
                makeCurrentValueDefault (*parameter);

        return;
    }

    for (auto* parameter : getParameters())
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

    // No host is connected yet: it reads every value when it connects, so the
    // heads that the global rate just moved need no announcement.
    linkedHeadsMoved.store (false, std::memory_order_release);
}
