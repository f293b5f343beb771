#pragma once

#include "editor/AboutWindow.h"
#include "editor/Connectors.h"
#include "editor/Head.h"
#include "editor/OptionsMenu.h"
#include "editor/PresetDialogs.h"
#include "framework/SettingsStore.h"
#include "platform/AcceleratedDrawing.h"
#include "ui/ComboboxSubmenu.h"
#include "ui/NotificationWindow.h"
#include "ui/SharedData.h"
#include "ui/SmallWidgets.h"
#include "ui/WendleBox.h"
#include "ui/WendleButton.h"
#include "ui/WendleKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class Tarsel2;
class Tarsel2Editor;

/** The whole visible interface: one component of 1000 x 630 design pixels
    that the editor scales as a whole. It holds every widget, builds the top
    bar and the control area, follows the processor on a timer, applies the
    stored locks and rebuilds itself after the bitmaps were re-rendered.

    Its building lives in Tarsel2PluginWindow.cpp, MainPanelLayout.cpp,
    PanelLabels.cpp and TopBar.cpp; what its widgets do when they are used lives in
    ControlHandlers.cpp. Message thread.
*/
class Tarsel2PluginWindow : public juce::Component,
                            public juce::MultiTimer,
                            public juce::Slider::Listener,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            public juce::ChangeListener,
                            public juce::ActionListener,
                            public OptionsMenuHost,
                            private SharedData::Listener
{
public:
    Tarsel2PluginWindow (Tarsel2& processor, Tarsel2Editor& editor);
    ~Tarsel2PluginWindow() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback (int timerId) override;

    static constexpr int width = 1000;
    static constexpr int height = 630;

    /** The panel's and the editor's ground: one routine for both. */
    static void paintGround (juce::Graphics&, juce::Rectangle<int> area);

    enum TimerIds
    {
        refreshTimer = 0,
        lockPassTimer = 1
    };

    /** The stored locks are shown this long after each build, once the host
        has had time to hand its state over. */
    static constexpr int lockPassDelayMs = 1000;

    /** The level meter's filmstrip frames and its place in the panel. */
    static constexpr int meterFrames = 50, meterX = 105, meterY = 123;

    //==============================================================================
    // Building (Tarsel2PluginWindow.cpp, TopBar.cpp, MainPanelLayout.cpp, PanelLabels.cpp)
    void loadButtonImages();
    void buildTopBar();
    void buildMainPanel();
    /** The labels of the control area, new on every build (PanelLabels.cpp). */
    void buildPanelLabels();
    /** One refresh tick: what timer 0 does. */
    void refresh();
    /** Every knob, button and box shows its parameter's value now. */
    void updateWidgetsFromParameters();
    void updateLabelColours (bool force);
    void updateHeads (bool force);
    /** A lock message: the names of the widgets whose locks changed since the
        panel last showed the list (every knob and button for "Lock All" and
        "Unlock All") are locked or unlocked in the processor's list, one by
        one; the rest of the list stays as it is. */
    void storeLockedParameterNames (bool everyKnobAndButton = false);
    /** Re-renders the bitmaps with the processor's brightness and contrast and
        rebuilds the panel once they are swapped in, under the loading overlay. */
    void rebuildAsync();

    /** What the meter and its lamp show for a published level: the meter
        level x 2.5, the lamp from 0.65 of the meter on; each saturates at 1
        in its knob. */
    struct MeterReading
    {
        float meter, led;
    };
    static MeterReading meterReading (float level) noexcept;

    /** Locks every widget whose parameter is in the processor's lock list:
        what timer 1 does once after each build. Unlocks nothing. */
    void applyStoredLocks();
    /** The refresh tick's part of the locks: once the first pass has run,
        every widget follows a change of the processor's lock list, locked
        or unlocked as the list says. */
    void followLockedParameters();
    /** The refresh tick's part of the preset box: it shows the processor's
        current preset whenever that changes (a host's state, a preset). */
    void followCurrentPreset();
    /** The steps of the global rate knob: the twenty divisions while Sync
        is on, the parameter's own steps while it is off. */
    void setRepeatRateSteps (bool syncOn);

    /** The 13 parameters whose states have labels, in the order of
        labelColourState; each one's labels are consecutive in stateLabels. */
    struct StateLabelGroup
    {
        int parameterIndex; // tarsel2params::Index
        int numLabels;
        juce::uint32 activeColour, inactiveColour;
    };
    static const std::array<StateLabelGroup, 13> stateLabelGroups;
    /** The state a group shows now: 0 below 0.5, else 1; a choice's index. */
    int getLabelState (const StateLabelGroup&) const;

    //==============================================================================
    // What the widgets do (ControlHandlers.cpp)
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void actionListenerCallback (const juce::String& message) override;

    void setParameterWithGesture (juce::AudioProcessorParameter* parameter, float normalisedValue);
    /** A click on one of the mode selector's click areas (0 "H1" ... 11 "Reverb"). */
    void selectModeChoice (int index);
    /** The square button beside the oversampling box: off, or back on at the factor last used. */
    void toggleOversampling();
    void randomize();
    void copyStateToClipboard();
    void pasteStateFromClipboard();
    void showNotifications();
    void showLinksMenu();
    /** Fills linksMenu: called by buildTopBar. */
    void buildLinksMenu();
    void savePresetDialog();
    void confirmDeletePreset();
    void showOptionsMenu();

    // OptionsMenuHost
    Tarsel2& getOptionsProcessor() override;
    wendle::SettingsStore& getOptionsSettings() override;
    juce::Component& getOptionsComponent() override;
    void importOlderPresets() override;
    void rebuildImages() override;
    void setEditorBounds (int width, int height) override;
    void applyLeftHandedMouse (bool leftHanded) override;
    void applyAcceleratedDrawing (bool accelerated) override;
    void showAbout() override;

    //==============================================================================
    // Members, in construction order. Public for the tests, which read the
    // widgets as a table; nothing else reaches in.
    wendle::AcceleratedDrawing acceleratedDrawing;
    wendle::LoadingOverlay loadingOverlay;
    AboutWindow aboutWindow;
    wendle::NotificationWindow notificationWindow;
    juce::ImageComponent background;
    juce::PopupMenu linksMenu;
    std::array<juce::Image, 16> topBarIcons;
    juce::Label nameLabel;
    std::unique_ptr<juce::Drawable> logo;
    wendle::WendleTopBox presetFrame, rightFrame;
    wendle::WendleTopNotificationAmount notificationBadge;
    wendle::ComboboxSubmenu presetBox; // constructed with the product and maker names
    PresetImportJob presetImport;      // the import of older presets, off the message thread

    // top bar
    wendle::WendleButton linksButton, previousButton, nextButton, saveButton, deleteButton,
        randomButton, notificationsButton, optionsButton, bypassButton;

    juce::Array<wendle::WendleKnob*> knobs;
    wendle::WendleKnob peakMeter, peakLed, modeKnob,
        inputKnob, outputKnob, repeatRateKnob, intensityKnob, wowFlutterKnob, echoVolumeKnob,
        bassKnob, trebleKnob, reverbVolumeKnob,
        noiseKnob, noiseToneKnob, mixKnob, stereoDelayKnob, tapeTypeKnob,
        volumeHead1Knob, panHead1Knob, volumeHead2Knob, panHead2Knob, volumeHead3Knob, panHead3Knob,
        lowCutKnob, hiCutKnob, dropsKnob, preEmphasisKnob, rateBallisticKnob, variableSpeedKnob;
    bool runningLook = false;

    juce::Array<wendle::WendleButton*> buttons;
    wendle::WendleButton reverbDecayButton, reverbTypeButton, sendButton, wetOnlyButton,
        noiseEnvelopeButton, syncButton, preAmpButton, squareButton, softClipButton, hqButton,
        eqToReverbButton, monoSumButton, stereoButton, tapeTouchButton, dropOutButton;
    int syncState = -1;

    std::array<Separator, 9> separators;
    std::array<Head, 3> heads;
    std::array<Arrow, 2> arrows;
    std::array<wendle::ClickArea, 12> modeClickAreas;
    juce::OwnedArray<juce::ImageComponent> knobShadows;
    juce::OwnedArray<WendleLabel> reverbSwitchLabels, controlLabels, switchLabels, sectionLabels;
    std::array<WendleLabel*, 27> stateLabels {};
    std::array<int, 13> labelColourState;

    juce::Array<wendle::WendleBox*> boxes;
    juce::ImageComponent headsPanel;
    wendle::WendleBox oversamplingBox;

    juce::Random random;
    wendle::SettingsStore settings;

    // What the widgets show of the processor's lock list and current preset,
    // which stay the one truth; the refresh tick follows every change of them.
    bool locksShown = false;      // the first lock pass has run
    juce::StringArray shownLocks; // the widgets locked when the panel last set them
    juce::String shownLockText;   // the processor's list they were brought to then
    bool locksMatchList = false;  // every lockable widget showed that list
    juce::String shownPreset;

    Tarsel2& processor;
    Tarsel2Editor& editor;

private:
    void sharedImagesChanged() override;

    /** Brings the widgets to a lock list: the names it holds are locked, and
        with unlockUnlisted the others unlocked; then records what they show. */
    void showLockedParameters (const juce::String& lockListText, bool unlockUnlisted);
    /** The names of the widgets that are locked now. */
    juce::StringArray getLockedWidgetNames() const;

    enum class LockWidget
    {
        knob,
        button,
        box
    };
    /** Calls visit (widget, kind, parameter) for every widget that carries its
        parameter's lock: the knobs and buttons with a parameter, then the
        lockable boxes. */
    template <typename Visit>
    void forEachLockWidget (Visit&& visit) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Tarsel2PluginWindow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarsel2PluginWindow)
};
