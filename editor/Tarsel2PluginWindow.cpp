#include "editor/Tarsel2PluginWindow.h"

#include "editor/Tarsel2Editor.h"
#include "effect/Tarsel2.h"
#include "ui/WendleLookAndFeel.h"

#include <ProductInfo.h>

using namespace tarsel2params;

namespace
{
constexpr juce::uint32 reverbActive = 0xFFF09B1A, reverbInactive = 0xFFACB4B8;
constexpr juce::uint32 switchActive = 0xFF784400, switchInactive = 0xFF030303;
constexpr int overlayDotsIntervalMs = 350;
} // namespace

const std::array<Tarsel2PluginWindow::StateLabelGroup, 13> Tarsel2PluginWindow::stateLabelGroups { {
    { ReverbDecay, 2, reverbActive, reverbInactive }, // "SHORT", "LONG"
    { ReverbType, 2, reverbActive, reverbInactive },  // "DARK", "BRIGHT"
    { Send, 2, switchActive, switchInactive },        // "OFF", "ECHO"
    { WetOnly, 2, switchActive, switchInactive },
    { NoiseEnvelope, 2, switchActive, switchInactive },
    { Sync, 2, switchActive, switchInactive },
    { TapeType, 3, switchActive, switchInactive }, // "RT", "NEW", "OLD"
    { SoftClip, 2, switchActive, switchInactive },
    { HQ, 2, switchActive, switchInactive },
    { EQtoReverb, 2, switchActive, switchInactive },
    { MonoSum, 2, switchActive, switchInactive },
    { Stereo, 2, switchActive, switchInactive },
    { PreAmp, 2, switchActive, switchInactive },
} };

Tarsel2PluginWindow::Tarsel2PluginWindow (Tarsel2& p, Tarsel2Editor& e)
    : presetBox (ProductInfo::productName, ProductInfo::companyName),
      settings (ProductInfo::productName, ProductInfo::companyName),
      processor (p), editor (e)
{
    labelColourState.fill (-1);

    loadingOverlay.setAlwaysOnTop (true);
    presetFrame.setInterceptsMouseClicks (false, false);
    rightFrame.setInterceptsMouseClicks (false, false);
    notificationBadge.setInterceptsMouseClicks (false, false);
    random.setSeedRandomly();

    // The maker-wide drawing switch; without OpenGL in the build this attaches nothing.
    settings.loadGlobal();
    if (settings.getGlobalBool (optionsmenu::acceleratedDrawingKey, false))
        acceleratedDrawing.attachTo (*this);

    setSize (width, height);
    setOpaque (true);

    loadButtonImages();
    buildTopBar();
    buildMainPanel();

    linksMenu.setLookAndFeel (&processor.getLookAndFeel());

    startTimer (refreshTimer, processor.getGuiRefreshIntervalMs());

    // Above every widget, the padlocks included (which are always on top
    // themselves); the overlay, added last, above the other two.
    for (juce::Component* cover : { static_cast<juce::Component*> (&aboutWindow),
                                    static_cast<juce::Component*> (&notificationWindow),
                                    static_cast<juce::Component*> (&loadingOverlay) })
    {
        cover->setAlwaysOnTop (true);
        addChildComponent (*cover);
        cover->setBounds (getLocalBounds());
    }

    setLookAndFeel (&processor.getLookAndFeel());

    // A new set of bitmaps is announced here, on the message thread.
    processor.getSharedData().addListener (this);
}

Tarsel2PluginWindow::~Tarsel2PluginWindow()
{
    processor.getSharedData().removeListener (this);
    stopTimer (refreshTimer);
    stopTimer (lockPassTimer);
    loadingOverlay.stopTimer();

    setLookAndFeel (nullptr);
    linksMenu.setLookAndFeel (nullptr);
    oversamplingBox.setLookAndFeel (nullptr);
    presetBox.setMenuLookAndFeel (nullptr);

    for (auto& head : heads)
        head.setMenuLookAndFeel (nullptr);

    juce::PopupMenu::dismissAllActiveMenus();
    acceleratedDrawing.detach();
}

void Tarsel2PluginWindow::paintGround (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (juce::Colour (0xFF2C2C2D));
    g.fillRect (area);
}

void Tarsel2PluginWindow::paint (juce::Graphics& g)
{
    paintGround (g, getLocalBounds());
}

void Tarsel2PluginWindow::timerCallback (int timerId)
{
    if (timerId == refreshTimer)
        refresh();
    else if (timerId == lockPassTimer)
        applyStoredLocks();
}

//==============================================================================
Tarsel2PluginWindow::MeterReading Tarsel2PluginWindow::meterReading (float level) noexcept
{
    const auto v = static_cast<float> (static_cast<double> (level) * 2.5);
    return { v, v >= 0.65f ? (v - 0.65f) * 1.8181816f : 0.0f };
}

void Tarsel2PluginWindow::updateWidgetsFromParameters()
{
    for (auto* knob : knobs)
        knob->updateFromParameter();

    for (auto* button : buttons)
        button->updateFromParameter();

    for (auto* box : boxes)
        box->updateFromParameter();
}

void Tarsel2PluginWindow::refresh()
{
    const auto& params = processor.getParams();
    updateWidgetsFromParameters();

    // The look first: setting the meter up again puts it at mid scale, which
    // the value set below then replaces in the same tick.
    if (params.Bypass != nullptr)
    {
        const bool running = params.Bypass->getValue() >= 0.5f;

        if (running != runningLook)
        {
            runningLook = running;
            const auto images = processor.getSharedData().getImages();
            peakMeter.setup (nullptr, running ? images->meterImage : images->meterBypassedImage, meterFrames, meterX, meterY);
            peakMeter.repaint();
        }
    }

    const auto reading = meterReading (processor.getMeterLevel());
    peakMeter.setValue (reading.meter, juce::dontSendNotification);
    peakMeter.updateValueText();
    peakLed.setValue (reading.led, juce::dontSendNotification);

    if (params.Stereo != nullptr)
        stereoDelayKnob.setAlpha (params.Stereo->getValue() >= 0.5f ? 1.0f : 0.666f);

    if (params.Sync != nullptr)
        if (const bool on = params.Sync->getValue() >= 0.5f; (on ? 1 : 0) != syncState)
            setRepeatRateSteps (on);

    updateHeads (false);
    updateLabelColours (false);
    followLockedParameters();
    followCurrentPreset();

    notificationsButton.setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);

    // The news check starts when the first editor opens, so its answer usually
    // comes while the panel is up: the badge follows the flag, not only the build.
    const int newsCount = processor.getNotifications().hasNewNotifications() ? 1 : 0;

    if (newsCount != notificationBadge.count)
    {
        notificationBadge.count = newsCount;
        notificationBadge.repaint();
    }
}

void Tarsel2PluginWindow::setRepeatRateSteps (bool syncOn)
{
    syncState = syncOn ? 1 : 0;

    if (auto* rate = processor.getParams().RepeatRateGlobal)
        repeatRateKnob.setKnobRange (0.0, 1.0, syncOn ? divisionStep : 1.0 / juce::jmax (1, rate->getNumSteps()));
}

void Tarsel2PluginWindow::updateHeads (bool force)
{
    const auto& params = processor.getParams();

    if (params.RepeatRateHead1 == nullptr)
        return;

    const std::array<juce::AudioProcessorParameter*, 3> rates { params.RepeatRateHead1, params.RepeatRateHead2, params.RepeatRateHead3 };
    const bool on = params.Sync != nullptr && params.Sync->getValue() >= 0.5f;

    for (size_t i = 0; i < heads.size(); ++i)
    {
        auto& head = heads[i];
        head.setValue (rates[i]->getValue());

        if (on != head.syncOn || force)
        {
            // With sync on the head shows its division and a click chooses one.
            head.syncOn = on;
            head.knob.setVisible (! on);
        }
    }
}

int Tarsel2PluginWindow::getLabelState (const StateLabelGroup& group) const
{
    const auto* parameter = processor.getParams().byIndex[(size_t) group.parameterIndex];

    if (parameter == nullptr)
        return 0;

    if (group.parameterIndex == TapeType && processor.getParams().TapeType != nullptr)
        return processor.getParams().TapeType->getIndex();

    return parameter->getValue() >= 0.5f ? 1 : 0;
}

void Tarsel2PluginWindow::updateLabelColours (bool force)
{
    if (stateLabels[0] == nullptr)
        return;

    size_t first = 0;

    for (size_t g = 0; g < stateLabelGroups.size(); ++g)
    {
        const auto& group = stateLabelGroups[g];
        const int state = getLabelState (group);

        if (state != labelColourState[g] || force)
        {
            labelColourState[g] = state;

            for (int i = 0; i < group.numLabels; ++i)
                if (auto* label = stateLabels[first + (size_t) i])
                    label->setColour (juce::Label::textColourId,
                                      juce::Colour (i == state ? group.activeColour : group.inactiveColour));
        }

        first += (size_t) group.numLabels;
    }
}

//==============================================================================
void Tarsel2PluginWindow::applyStoredLocks()
{
    // The list as the host's state left it, with the names of the widgets
    // locked before the pass; a widget it does not name keeps its lock here.
    showLockedParameters (processor.getLockedParametersText(), false);
    locksShown = true;
    stopTimer (lockPassTimer);
}

void Tarsel2PluginWindow::followLockedParameters()
{
    // Before the first pass the list is the pass's to show.
    if (! locksShown)
        return;

    // A host's state (an undo, a project snapshot) or another editor of this
    // processor may have changed the list since the panel last showed it.
    if (const auto text = processor.getLockedParametersText(); text != shownLockText || ! locksMatchList)
        showLockedParameters (text, true);
}

template <typename Visit>
void Tarsel2PluginWindow::forEachLockWidget (Visit&& visit) const
{
    for (auto* knob : knobs)
        if (auto* parameter = knob->getParameter())
            visit (*knob, LockWidget::knob, *parameter);

    for (auto* button : buttons)
        if (auto* parameter = button->getParameter())
            visit (*button, LockWidget::button, *parameter);

    for (auto* box : boxes)
        if (auto* parameter = box->getParameter(); parameter != nullptr && box->isLockable())
            visit (*box, LockWidget::box, *parameter);
}

void Tarsel2PluginWindow::showLockedParameters (const juce::String& lockListText, bool unlockUnlisted)
{
    juce::StringArray names;
    names.addTokens (lockListText, "|", {});
    bool matches = true;

    forEachLockWidget ([&] (wendle::LockableWidget& widget, LockWidget, juce::AudioProcessorParameter& parameter) {
        const bool isLocked = widget.isLocked();
        // Exact names, letter case included.
        const bool listed = names.contains (parameter.getName (50));
        const bool changes = isLocked != listed && (listed || unlockUnlisted);

        if (changes)
            widget.setLocked (listed);

        matches = matches && (! widget.isLockable() || (changes ? listed : isLocked) == listed);
    });

    shownLocks = getLockedWidgetNames();
    shownLockText = lockListText;
    locksMatchList = matches;
}

juce::StringArray Tarsel2PluginWindow::getLockedWidgetNames() const
{
    juce::StringArray names;

    forEachLockWidget ([&names] (const wendle::LockableWidget& widget, LockWidget, juce::AudioProcessorParameter& parameter) {
        if (widget.isLocked())
            names.add (parameter.getName (50));
    });

    return names;
}

void Tarsel2PluginWindow::storeLockedParameterNames (bool everyKnobAndButton)
{
    // Only the names of the widgets the click changed go to the processor's
    // list: the rest of it (what a host's state restored meanwhile, names of
    // no widget here) stays. Each change is made behind the processor's guard,
    // so a host saving on another thread sees the list before or after it.
    forEachLockWidget ([this, everyKnobAndButton] (const wendle::LockableWidget& widget, LockWidget kind,
                                                   juce::AudioProcessorParameter& parameter) {
        const bool isLocked = widget.isLocked();
        const auto name = parameter.getName (50);
        const bool changedByClick = isLocked != shownLocks.contains (name);
        // A button that is not lockable (Bypass) is always locked, and its name
        // is kept in the list with every lock change, as the list has always held it.
        const bool alwaysLocked = kind == LockWidget::button && ! widget.isLockable();

        if (changedByClick || alwaysLocked || (everyKnobAndButton && kind != LockWidget::box))
            processor.setParameterLocked (name, isLocked);
    });

    shownLocks = getLockedWidgetNames();

    // The other widgets follow the list at once, as they would at the next tick.
    followLockedParameters();
}

void Tarsel2PluginWindow::followCurrentPreset()
{
    const auto path = processor.getCurrentPreset();

    if (path == shownPreset)
        return;

    shownPreset = path;

    // A preset chosen in the box or saved through the dialogs is there already;
    // one from a host's state is shown with the folder read again, in case it
    // is new there.
    if (path != presetBox.getCurrentPresetName())
        presetBox.selectPreset (path, false, true);
}

//==============================================================================
void Tarsel2PluginWindow::rebuildAsync()
{
    loadingOverlay.setVisible (true);
    loadingOverlay.startTimer (overlayDotsIntervalMs);

    // The cache works on its own thread and announces the new set on the
    // message thread (sharedImagesChanged), where the panel is rebuilt. When
    // the images already carry these values, nothing is coming.
    if (! processor.getSharedData().setImageAdjustment (processor.getBrightness(), processor.getContrast()))
    {
        loadingOverlay.stopTimer();
        loadingOverlay.setVisible (false);
    }
}

void Tarsel2PluginWindow::sharedImagesChanged()
{
    buildTopBar();
    buildMainPanel();
    repaint();

    loadingOverlay.stopTimer();
    loadingOverlay.setVisible (false);
}
