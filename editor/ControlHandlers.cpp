// What the panel's widgets do when they are used: parameter changes with host
// gestures, the locks, the preset chosen in the box, the knock on the case,
// the randomizer, the clipboard, the news, the links and the options menu's
// requests. Message thread.

#include "editor/Tarsel2PluginWindow.h"

#include "editor/PresetDialogs.h"
#include "editor/Randomizer.h"
#include "editor/Tarsel2Editor.h"
#include "effect/Tarsel2.h"
#include "framework/ParameterGesture.h"
#include "framework/WendleParameterChoice.h"
#include "platform/ExternalOpener.h"
#include "ui/Drawables.h"
#include "ui/KnobPopups.h"
#include "ui/LockMessages.h"
#include "ui/MenuPort.h"

#include <BinaryData.h>
#include <ProductInfo.h>

#include <utility>
#include <vector>

namespace
{
/** A click this close to the panel's border (design px) knocks on the case. */
constexpr int caseEdge = 26;
/** An open typed-entry bubble closes this long after a knock. */
constexpr int editBubbleCloseMs = 100;

bool isOnCaseEdge (int x, int y, int width, int height) noexcept
{
    return y < caseEdge || y > height - caseEdge || x < caseEdge || x > width - caseEdge;
}

/** The links menu: the maker's site, then its pages on the social networks. */
struct Link
{
    juce::String text;
    const char* icon;
    int iconSize;
    juce::String address;
};

std::vector<Link> links()
{
    const juce::String site (ProductInfo::makerSite);
    const auto shownSite = site.fromFirstOccurrenceOf ("://", false, false).trimCharactersAtEnd ("/");

    return {
        { shownSite, BinaryData::morvanelogo_svg, BinaryData::morvanelogo_svgSize, site },
        { "Join our Discord server", BinaryData::discord_svg, BinaryData::discord_svgSize, site + "discord/" },
        { "Follow us on Instagram", BinaryData::instagram_svg, BinaryData::instagram_svgSize, site + "instagram/" },
        { "Follow us on Bluesky", BinaryData::twitter_svg, BinaryData::twitter_svgSize, site + "bluesky/" },
        { "Follow us on Facebook", BinaryData::facebook_svg, BinaryData::facebook_svgSize, site + "facebook/" },
        { "Watch us on Youtube", BinaryData::youtube_svg, BinaryData::youtube_svgSize, site + "youtube/" },
    };
}

constexpr juce::uint32 linkIconColour = 0xFF202020;

/** The entry shown when the service has announced nothing. */
constexpr const char* noNewsTitle = "No news today";
constexpr const char* noNewsMessage = "Nothing new for now: new versions will be listed here.";
/** The entry shown while the maker-wide switch keeps the news off. */
constexpr const char* newsOffTitle = "Notifications disabled";
constexpr const char* newsOffMessage = "Turn them on in the Options menu to hear of new releases.";
/** Neither entry links anywhere; both show the plain face. */
constexpr const char* noLink = "#";
constexpr const char* statusType = "status";

juce::RangedAudioParameter* rangedParameter (juce::AudioProcessorParameter* parameter) noexcept
{
    return dynamic_cast<juce::RangedAudioParameter*> (parameter);
}
} // namespace

//==============================================================================
// Listeners

void Tarsel2PluginWindow::sliderValueChanged (juce::Slider* slider)
{
    // The knob has set its parameter itself, inside a gesture; setting it again
    // here would send the host a second change outside of one.
    if (slider == &modeKnob)
        updateHeads (true);
}

// A knob opens and closes the gesture of a drag on its own parameter.
void Tarsel2PluginWindow::sliderDragStarted (juce::Slider*) {}
void Tarsel2PluginWindow::sliderDragEnded (juce::Slider*) {}

void Tarsel2PluginWindow::buttonClicked (juce::Button* button)
{
    auto* switchButton = dynamic_cast<wendle::WendleButton*> (button);

    // A momentary switch sets its parameter itself, on the press and the release.
    if (switchButton == nullptr || ! buttons.contains (switchButton) || switchButton->isMomentary())
        return;

    setParameterWithGesture (switchButton->getParameter(), switchButton->getToggleState() ? 1.0f : 0.0f);
}

void Tarsel2PluginWindow::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &oversamplingBox)
        setParameterWithGesture (oversamplingBox.getParameter(), oversamplingBox.getNormalisedSelection());
}

void Tarsel2PluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &presetBox)
        return;

    processor.loadPresetFile (presetBox.getCurrentPresetName());

    // At once rather than at the next refresh tick: a refused file leaves the
    // values as they were, and the widgets show them all the same.
    updateWidgetsFromParameters();
}

void Tarsel2PluginWindow::actionListenerCallback (const juce::String& message)
{
    if (message == wendle::lockmessages::update)
    {
        storeLockedParameterNames();
        return;
    }

    const bool lockAll = message == wendle::lockmessages::lockAll;

    if (! lockAll && message != wendle::lockmessages::unlockAll)
        return;

    // The boxes keep their own locks.
    for (auto* knob : knobs)
        knob->setLocked (lockAll);

    for (auto* button : buttons)
        button->setLocked (lockAll);

    storeLockedParameterNames (true);
}

void Tarsel2PluginWindow::mouseDown (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);

    if (isOnCaseEdge (e.x, e.y, getWidth(), getHeight()) && processor.tolexSound.load())
    {
        // The next sound each time, so a run of knocks never repeats one.
        const int current = juce::jlimit (0, Tarsel2::numOneShotSounds - 1, processor.tolexSampleIndex.load());
        processor.triggerOneShot ((current + 1) % Tarsel2::numOneShotSounds, 0.0,
                                  static_cast<double> (random.nextFloat()) * 0.5);
    }

    // A click beside a typed entry ends it, knock or not.
    for (auto* knob : knobs)
        if (auto* bubble = knob->getEditBubble(); bubble != nullptr && bubble->isVisible())
            bubble->startTimer (editBubbleCloseMs);
}

//==============================================================================
// Click callbacks

void Tarsel2PluginWindow::setParameterWithGesture (juce::AudioProcessorParameter* parameter, float normalisedValue)
{
    if (parameter != nullptr)
        wendle::setWithGesture (*parameter, normalisedValue);
}

void Tarsel2PluginWindow::selectModeChoice (int index)
{
    auto* mode = processor.getParams().Mode;
    setParameterWithGesture (mode, wendle::normalisedIndex (*mode, index));
}

void Tarsel2PluginWindow::toggleOversampling()
{
    // The audio thread's view of the choice: a change the host made since is
    // taken into account once it has reached a block.
    auto* oversample = processor.getParams().Oversample;
    const float value = processor.getOversamplingIndex() != 0
                            ? 0.0f
                            : wendle::normalisedIndex (*oversample, processor.getPreviousOversamplingIndex());
    setParameterWithGesture (oversample, value);
}

void Tarsel2PluginWindow::randomize()
{
    std::vector<randomizer::Knob> knobParts;
    knobParts.reserve ((size_t) knobs.size());

    for (auto* knob : knobs)
        if (auto* parameter = rangedParameter (knob->getParameter()))
            knobParts.push_back ({ parameter, ! knob->isLocked() });

    // A button that is not lockable (Bypass) counts as locked.
    std::vector<randomizer::Button> buttonParts;
    buttonParts.reserve ((size_t) buttons.size());

    for (auto* button : buttons)
        if (auto* parameter = rangedParameter (button->getParameter()))
            buttonParts.push_back ({ parameter, button->isLocked() || ! button->isLockable(), button->isMomentary() });

    auto values = randomizer::draw (knobParts, buttonParts, random);

    // The global rate knob steps through the divisions while Sync is on: its
    // steps are set for the Sync these values leave, as the next tick would.
    if (auto* sync = processor.getParams().Sync)
    {
        bool syncAfter = sync->getValue() >= 0.5f;

        for (const auto& v : values)
            if (v.parameter == sync)
                syncAfter = v.normalised >= 0.5f;

        if ((syncAfter ? 1 : 0) != syncState)
            setRepeatRateSteps (syncAfter);
    }

    // Each knob takes its value as its slider would, on its own steps (Mode
    // has its choice already).
    for (auto& v : values)
        for (auto* knob : knobs)
            if (knob != &modeKnob && knob->getParameter() == v.parameter)
                v.normalised = static_cast<float> (knob->snapToSteps (v.normalised));

    // Every value goes to the host in a gesture of its own, all of them while
    // processing is suspended; the widgets then show them without sending
    // anything again.
    randomizer::apply (processor, values);
    updateWidgetsFromParameters();
}

void Tarsel2PluginWindow::copyStateToClipboard()
{
    processor.copyStateToClipboard();
}

void Tarsel2PluginWindow::pasteStateFromClipboard()
{
    // The widgets follow at the next refresh tick.
    processor.pasteStateFromClipboard();
}

void Tarsel2PluginWindow::showNotifications()
{
    notificationWindow.clearEntries();

    settings.loadGlobal();

    if (! settings.getGlobalBool (wendle::PluginNotifications::switchKey, true))
    {
        // Nothing has been seen: the badge and the flag stay.
        notificationWindow.addEntry (newsOffTitle, newsOffMessage, noLink, statusType);
        notificationWindow.show();
        return;
    }

    auto& news = processor.getNotifications();
    const auto records = news.getRecordsCopy();

    if (records.isEmpty())
        notificationWindow.addEntry (noNewsTitle, noNewsMessage, noLink, statusType);

    for (const auto& record : records)
        notificationWindow.addEntry (record.title, record.message, record.link, record.type);

    notificationWindow.show();

    notificationBadge.count = 0;
    notificationBadge.setSize (11, 16);
    notificationBadge.repaint();
    news.clearNewFlag();
}

void Tarsel2PluginWindow::buildLinksMenu()
{
    linksMenu.clear();
    bool first = true;

    for (const auto& link : links())
    {
        juce::PopupMenu::Item item (link.text);

        if (auto icon = wendle::inkedDrawable (link.icon, (size_t) link.iconSize, juce::Colour (linkIconColour)))
            item.setImage (std::move (icon));

        // Through the one opener that checks the address and never uses a shell;
        // a link that cannot be opened is let go.
        item.setAction ([address = link.address] { wendle::ExternalOpener::current().openWebLink (address); });
        linksMenu.addItem (std::move (item));

        if (std::exchange (first, false))
            linksMenu.addSeparator();
    }
}

void Tarsel2PluginWindow::showLinksMenu()
{
    wendle::MenuPort::current().show (linksButton, linksMenu,
                                      juce::PopupMenu::Options().withTargetComponent (&linksButton).withStandardItemHeight (24),
                                      {});
}

void Tarsel2PluginWindow::savePresetDialog()
{
    savePresetWithDialog (*this, processor, presetBox);
}

void Tarsel2PluginWindow::confirmDeletePreset()
{
    deletePresetWithQuestion (*this, presetBox);
}

void Tarsel2PluginWindow::showOptionsMenu()
{
    ::showOptionsMenu (*this, optionsButton);
}

//==============================================================================
// What the options menu asks of the panel

Tarsel2& Tarsel2PluginWindow::getOptionsProcessor() { return processor; }
wendle::SettingsStore& Tarsel2PluginWindow::getOptionsSettings() { return settings; }
juce::Component& Tarsel2PluginWindow::getOptionsComponent() { return *this; }

void Tarsel2PluginWindow::importOlderPresets()
{
    importOlderPresetsWithDialog (*this, processor, presetBox, presetImport);
}

void Tarsel2PluginWindow::rebuildImages()
{
    rebuildAsync();
}

void Tarsel2PluginWindow::setEditorBounds (int newWidth, int newHeight)
{
    editor.setBounds (editor.getX(), editor.getY(), newWidth, newHeight);
}

void Tarsel2PluginWindow::applyLeftHandedMouse (bool leftHanded)
{
    for (auto* knob : knobs)
        knob->setLeftHandedMouse (leftHanded);

    for (auto* button : buttons)
        button->setLeftHandedMouse (leftHanded);

    // The heads keep the setting they were built with until the next build.
}

void Tarsel2PluginWindow::applyAcceleratedDrawing (bool accelerated)
{
    // The editor is the topmost component of ours: the context draws it and everything in it.
    if (accelerated)
        acceleratedDrawing.attachTo (editor);
    else
        acceleratedDrawing.detach();
}

void Tarsel2PluginWindow::showAbout()
{
    aboutWindow.show();
}
