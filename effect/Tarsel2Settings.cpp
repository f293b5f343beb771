// The user options that live outside the parameters and the host's project.

#include "effect/Tarsel2.h"
#include "framework/SettingsKeys.h"
#include "ui/SharedData.h"

#include <cmath>

namespace
{
// A non-finite number in a hand-edited file means nothing; the default takes its place.
double finiteClamped (double value, double lowest, double highest, double fallback) noexcept
{
    return std::isfinite (value) ? juce::jlimit (lowest, highest, value) : fallback;
}

double storedGuiScale (double scale) noexcept
{
    return finiteClamped (scale, Tarsel2::minimumGuiScale, Tarsel2::maximumGuiScale, 1.0);
}

// This plug-in's own settings, each read on load and written on save.
constexpr const char* windowSizeKey = "WindowSize";
constexpr const char* clearStartKey = "ClearStart";
constexpr const char* clearResetKey = "ClearReset";
constexpr const char* tolexSoundKey = "TolexSound";
constexpr const char* volumeLinearKey = "VolumeLinear";
constexpr const char* meterKey = "Meter";
constexpr const char* oversampleDestinationKey = "OversampleDestination";
constexpr const char* brightnessKey = "Brightness";
constexpr const char* contrastKey = "Contrast";
} // namespace

void Tarsel2::loadPluginSettings()
{
    settings.loadGlobal();
    leftHandedMouse = settings.getGlobalBool (wendle::settingskeys::leftHandedMouse, false);

    settings.loadPlugin();
    guiScale = storedGuiScale (settings.getPluginDouble (windowSizeKey, 1.0));
    clearStart = settings.getPluginBool (clearStartKey, true);
    clearReset = settings.getPluginBool (clearResetKey, false);
    tolexSound = settings.getPluginBool (tolexSoundKey, true);
    volumeLinear = settings.getPluginBool (volumeLinearKey, true);
    meterMode = settings.getPluginBool (meterKey, false) ? 1 : 0;
    // Any integer is kept: one that names no destination leaves both paths plain.
    oversampleDestination = settings.getPluginInt (oversampleDestinationKey);
    brightness = static_cast<float> (finiteClamped (settings.getPluginDouble (brightnessKey, 0.0), -0.5, 0.5, 0.0));
    contrast = static_cast<float> (finiteClamped (settings.getPluginDouble (contrastKey, 0.0), -0.5, 0.5, 0.0));

    // The editor's bitmaps are to carry a stored brightness or contrast. The
    // cache applies it when the first editor decodes them (or, when they are
    // decoded already, on its own thread), so building a processor costs no
    // pixel work.
    if (brightness != 0.0f || contrast != 0.0f)
        sharedData->setImageAdjustment (brightness, contrast);
}

bool Tarsel2::savePluginSettings()
{
    // The setters load the element when it is not loaded yet; a loaded one is
    // never read again, so this instance's values win over another's.
    settings.setPluginDouble (windowSizeKey, storedGuiScale (guiScale.load()));
    settings.setPluginInt (clearStartKey, clearStart ? 1 : 0);
    settings.setPluginInt (clearResetKey, clearReset ? 1 : 0);
    settings.setPluginInt (tolexSoundKey, tolexSound ? 1 : 0);
    settings.setPluginInt (volumeLinearKey, volumeLinear ? 1 : 0);
    settings.setPluginInt (meterKey, meterMode);
    settings.setPluginInt (oversampleDestinationKey, oversampleDestination);
    settings.setPluginDouble (brightnessKey, static_cast<double> (brightness.load()));
    settings.setPluginDouble (contrastKey, static_cast<double> (contrast.load()));

    return settings.savePlugin();
}
