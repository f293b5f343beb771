// tarsel2-snapshot: renders the plug-in's own editor, headless, into a PNG
// file: at a scale, with parameters set from texts as a host's text fields
// set them.

#include "editor/Tarsel2Editor.h"
#include "effect/Tarsel2.h"
#include "platform/MakerFolders.h"
#include "tools/host/ParameterText.h"
#include "ui/SharedData.h"

#include <iostream>

namespace
{
constexpr const char* usage = R"(usage: tarsel2-snapshot FILE.png [options]

Renders the editor of Tarsel 2 as a host would show it, without a display.

  --scale S           the editor's scale, 0.5 to 2 (default 1: 1000 x 630 pixels)
  --set "Name=text"   a parameter's value as its text (repeatable, in order); the
                      same texts the render host takes, e.g. --set "Sync=on"
  --brightness B      the image brightness, -0.3 to 0.3 (default 0)
  --contrast C        the image contrast, -0.3 to 0.3 (default 0)
  --locks "A|B"       parameter names to show locked, joined by "|", as a host
                      state stores them, e.g. --locks "Intensity|Mode"
  --help              this text
)";

[[noreturn]] void fail (const juce::String& message)
{
    std::cerr << "tarsel2-snapshot: " << message << std::endl;
    std::exit (1);
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& nameOrId)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (256).equalsIgnoreCase (nameOrId)
            || parameter->getName (256).removeCharacters (" ").equalsIgnoreCase (nameOrId.removeCharacters (" ")))
            return parameter;

    return nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.isEmpty() || args.contains ("--help"))
    {
        std::cout << usage;
        return args.isEmpty() ? 1 : 0;
    }

    juce::File output;
    double scale = 1.0;
    float brightness = 0.0f, contrast = 0.0f;
    juce::String locks;
    juce::StringArray assignments;

    const auto adjustment = [] (const juce::String& option, const juce::String& text) {
        const auto v = text.getFloatValue();
        if (! text.containsOnly ("-+0123456789.") || text.isEmpty() || v < -0.3f || v > 0.3f)
            fail (option + " takes a number from -0.3 to 0.3, not \"" + text + "\"");
        return v;
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        auto value = [&] {
            if (i + 1 >= args.size())
                fail (a + " needs a value");
            return args[++i];
        };

        if (a == "--scale")
        {
            const auto text = value();
            scale = text.getDoubleValue();
            if (! text.containsOnly ("0123456789.") || scale < 0.5 || scale > 2.0)
                fail ("--scale takes a number from 0.5 to 2, not \"" + text + "\"");
        }
        else if (a == "--set")
            assignments.add (value());
        else if (a == "--brightness")
            brightness = adjustment (a, value());
        else if (a == "--contrast")
            contrast = adjustment (a, value());
        else if (a == "--locks")
            locks = value();
        else if (a.startsWith ("--"))
            fail ("unknown option " + a + " (--help lists them)");
        else if (output == juce::File())
            output = juce::File::getCurrentWorkingDirectory().getChildFile (a);
        else
            fail ("one output file only");
    }

    if (! output.hasFileExtension ("png"))
        fail ("the output must be a .png file");

    const juce::ScopedJuceInitialiser_GUI juce;

    // A folder of its own for the maker's settings and presets, so that a
    // render never reads or writes the user's: every render starts from the
    // defaults, whatever the user has set.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tarsel2-snapshot", {}, false);
    root.createDirectory();
    wendle::platform::setDocumentsRootForTesting (root);
    struct RemoveRoot
    {
        juce::File folder;
        ~RemoveRoot() { folder.deleteRecursively(); }
    } removeRoot { root };

    Tarsel2 processor;
    processor.skipNewsCheck();

    for (const auto& assignment : assignments)
    {
        if (! assignment.containsChar ('='))
            fail ("expected Name=text, got \"" + assignment + "\"");

        const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        auto* parameter = findParameter (processor, name);

        if (parameter == nullptr)
            fail ("no parameter named \"" + name + "\"");

        juce::String note;
        const auto error = tarsel2host::setParameterFromTypedText (
            *parameter, assignment.fromFirstOccurrenceOf ("=", false, false).trim(),
            [parameter] (const juce::String& text) { parameter->setValueNotifyingHost (parameter->getValueForText (text)); },
            [parameter] (float v) { parameter->setValueNotifyingHost (v); },
            &note);

        if (error.isNotEmpty())
            fail (error);

        if (note.isNotEmpty())
            std::cerr << "tarsel2-snapshot: " << note << std::endl;
    }

    // A few blocks of silence: the chain applies the settings (the heads' texts
    // follow the Mode it sets), as in a host that plays.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < 8; ++i)
        {
            block.clear();
            processor.processBlock (block, midi);
        }
    }

    processor.setGuiScale (scale);
    processor.setBrightness (brightness);
    processor.setContrast (contrast);
    // Before the first decode this is only remembered: the editor's first
    // look at the images applies it.
    processor.getSharedData().setImageAdjustment (brightness, contrast);
    processor.setLockedParametersText (locks);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    if (editor == nullptr)
        fail ("the plug-in made no editor");

    // The panel follows the processor on its refresh timer; let it run, and
    // past the lock pass a second after the build when locks are shown.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (locks.isEmpty() ? 300 : 1300);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        fail ("cannot write " + output.getFullPathName());

    std::cout << output.getFullPathName() << ": " << image.getWidth() << " x " << image.getHeight() << std::endl;
    return 0;
}
