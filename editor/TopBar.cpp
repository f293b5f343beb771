#include "editor/Tarsel2PluginWindow.h"

#include "effect/Tarsel2.h"
#include "ui/Drawables.h"

#include <BinaryData.h>
#include <ProductInfo.h>

namespace
{
// The icons in the order of topBarIcons: each pair a light one (the down
// image) and a grey one (the normal image); the power symbol light grey and
// dark grey.
struct IconData
{
    const char* data;
    int size;
};

const std::array<IconData, 16> topBarIconData { {
    { BinaryData::prev_on_2x_png, BinaryData::prev_on_2x_pngSize },
    { BinaryData::prev_off_2x_png, BinaryData::prev_off_2x_pngSize },
    { BinaryData::next_on_2x_png, BinaryData::next_on_2x_pngSize },
    { BinaryData::next_off_2x_png, BinaryData::next_off_2x_pngSize },
    { BinaryData::save_on_2x_png, BinaryData::save_on_2x_pngSize },
    { BinaryData::save_off_2x_png, BinaryData::save_off_2x_pngSize },
    { BinaryData::delete_on_2x_png, BinaryData::delete_on_2x_pngSize },
    { BinaryData::delete_off_2x_png, BinaryData::delete_off_2x_pngSize },
    { BinaryData::random_on_2x_png, BinaryData::random_on_2x_pngSize },
    { BinaryData::random_off_2x_png, BinaryData::random_off_2x_pngSize },
    { BinaryData::notifications_on_2x_png, BinaryData::notifications_on_2x_pngSize },
    { BinaryData::notifications_off_2x_png, BinaryData::notifications_off_2x_pngSize },
    { BinaryData::more_on_2x_png, BinaryData::more_on_2x_pngSize },
    { BinaryData::more_off_2x_png, BinaryData::more_off_2x_pngSize },
    { BinaryData::bypass_on_2x_png, BinaryData::bypass_on_2x_pngSize },
    { BinaryData::bypass_off_2x_png, BinaryData::bypass_off_2x_pngSize },
} };

// clang-format off
enum Icon
{
    upLight, upGrey, downLight, downGrey, saveLight, saveGrey, binLight, binGrey,
    dieLight, dieGrey, bellLight, bellGrey, barsLight, barsGrey, powerLight, powerDark
};
// clang-format on

const juce::Colour frameFill (0xFF232323), frameOutline (0xFF0A0A0B), frameLip (0xB2333535);
} // namespace

void Tarsel2PluginWindow::loadButtonImages()
{
    for (size_t i = 0; i < topBarIcons.size(); ++i)
        topBarIcons[i] = juce::ImageFileFormat::loadFrom (topBarIconData[i].data, (size_t) topBarIconData[i].size);
}

void Tarsel2PluginWindow::buildTopBar()
{
    // buildMainPanel refills these; the Bypass button comes first.
    knobs.clear();
    buttons.clear();
    boxes.clear();

    // The panel's picture, at half its pixel size.
    background.setImage (processor.getSharedData().getImages()->backgroundImage, juce::RectanglePlacement::stretchToFit);
    background.setBounds (getLocalBounds());
    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);

    const auto nameColour = juce::Colour (0xFF171818).withBrightness (juce::jlimit (0.0f, 1.0f, processor.getBrightness()));

    // The maker's logo.
    logo = wendle::inkedDrawable (BinaryData::morvanelogo_svg, (size_t) BinaryData::morvanelogo_svgSize, nameColour);

    if (logo != nullptr)
    {
        logo->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*logo);
        logo->setTransformToFit ({ 40.0f, 45.0f, 35.0f, 35.0f }, juce::RectanglePlacement::centred);
    }

    // The product's name; the look-and-feel gives "pluginName" its font.
    nameLabel.setName ("pluginName");
    nameLabel.setBounds (74, 40, 150, 46);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setText (juce::String (ProductInfo::productName).toUpperCase(), juce::dontSendNotification);
    nameLabel.setColour (juce::Label::textColourId, nameColour);
    addAndMakeVisible (nameLabel);

    // An invisible button over logo and name: the web links.
    addAndMakeVisible (linksButton);
    linksButton.setupWithListener ({}, {}, 40, 40, nullptr);
    linksButton.setBounds (40, 40, nameLabel.getWidth() + 35, 46);
    linksButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    linksButton.onClick = [this] { showLinksMenu(); };

    const auto frame = [this] (wendle::WendleTopBox& box, juce::Rectangle<int> bounds) {
        addAndMakeVisible (box);
        box.setBounds (bounds);
        box.fillColour = frameFill;
        box.outlineColour = frameOutline;
        box.lipColour = frameLip;
        box.repaint();
    };

    // An action button of the top bar: grey at rest, light while pressed.
    const auto action = [this] (wendle::WendleButton& button, Icon grey, Icon light, int x, int y,
                                const char* tooltip, std::function<void()> onClick) {
        addAndMakeVisible (button);
        button.setupWithListener (topBarIcons[(size_t) grey], topBarIcons[(size_t) light], x, y, nullptr);
        button.setImageScale (2);
        button.setTooltip (tooltip);
        button.onClick = std::move (onClick);
    };

    // The preset area: previous and next, the box, save, delete, the die.
    frame (presetFrame, { 329, 46, 322, 29 });
    action (previousButton, upGrey, upLight, 331, 47, "Prev Preset", [this] { presetBox.selectPrevious(); });
    action (nextButton, downGrey, downLight, 331, 61, "Next Preset", [this] { presetBox.selectNext(); });

    addAndMakeVisible (presetBox);
    presetBox.setBounds (nextButton.getRight(), 47, 202, 25);
    presetBox.setMenuLookAndFeel (&processor.getLookAndFeel());
    presetBox.addChangeListener (this);
    presetBox.setTooltip ("Preset Box");
    shownPreset = processor.getCurrentPreset();
    presetBox.selectPreset (shownPreset, false, true);

    action (saveButton, saveGrey, saveLight, presetBox.getRight() + 1, 47, "Save Preset", [this] { savePresetDialog(); });
    action (deleteButton, binGrey, binLight, presetBox.getRight() + 33, 47, "Delete Preset", [this] { confirmDeletePreset(); });
    action (randomButton, dieGrey, dieLight, presetBox.getRight() + 65, 47, "Randomizer", [this] { randomize(); });

    // The right-hand area: notifications with their badge, options, Bypass.
    frame (rightFrame, { 862, 46, 92, 29 });
    action (notificationsButton, bellGrey, bellLight, 867, 50, "Notifications", [this] { showNotifications(); });
    notificationsButton.setClickingTogglesState (true);

    addAndMakeVisible (notificationBadge);
    notificationBadge.setBounds (notificationsButton.getX() + 12, notificationsButton.getY() - 3, 11, 16);
    notificationBadge.count = processor.getNotifications().hasNewNotifications() ? 1 : 0;
    notificationBadge.repaint();
    notificationWindow.setAnchor ({ notificationsButton.getX() + 19, notificationsButton.getY() + 3 });

    action (optionsButton, barsGrey, barsLight, 897, 50, "Options", [this] { showOptionsMenu(); });

    // Dark while bypassed, light while the effect runs. It is kept out of
    // presets and the randomizer: not lockable, counted as locked.
    buttons.add (&bypassButton);
    addAndMakeVisible (bypassButton);
    bypassButton.setup (processor.getParams().Bypass, topBarIcons[powerDark], topBarIcons[powerLight], 927, 50);
    bypassButton.addListeners (this, nullptr);
    bypassButton.setLockable (false);
    bypassButton.setLocked (true);
    bypassButton.setImageScale (2);
    bypassButton.setTooltip ("Bypass");

    // The logo's menu of the maker's pages.
    buildLinksMenu();
}
