// The user options that live outside the parameters and the host's project.

#include "effect/Tarsel2.h"
#include "ui/SharedData.h"

#include <cmath>

namespace
{
// A non-finite number in a hand-edited file means nothing; the default takes its place.
double finiteClamped (double value, double lowest, double highest, double fallback) noexcept
{
    return std::isfinite (value) ? juce::jlimit (lowest, highest, value) : fallback;
}
} // namespace

void Tarsel2::loadPluginSettings()
{
    settings.loadGlobal();
    leftHandedMouse = settings.getGlobalBool ("MV-LHMouse", false);

    settings.loadPlugin();
    guiScale = finiteClamped (settings.getPluginDouble ("WindowSize", 1.0), 0.5, 2.0, 1.0);
    clearStart = settings.getPluginBool ("ClearStart", true);
    clearReset = settings.getPluginBool ("ClearReset", false);
    tolexSound = settings.getPluginBool ("TolexSound", true);
    volumeLinear = settings.getPluginBool ("VolumeLinear", true);
    meterMode = settings.getPluginBool ("Meter", false) ? 1 : 0;
    // Any integer is kept: values other than 0, 1 and 2 leave both paths plain.
    oversampleDestination = settings.getPluginInt ("OversampleDestination");
    brightness = static_cast<float> (finiteClamped (settings.getPluginDouble ("Brightness", 0.0), -0.5, 0.5, 0.0));
    contrast = static_cast<float> (finiteClamped (settings.getPluginDouble ("Contrast", 0.0), -0.5, 0.5, 0.0));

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
    settings.setPluginDouble ("WindowSize", finiteClamped (guiScale.load(), 0.5, 2.0, 1.0));
    settings.setPluginInt ("ClearStart", clearStart ? 1 : 0);
    settings.setPluginInt ("ClearReset", clearReset ? 1 : 0);
    settings.setPluginInt ("TolexSound", tolexSound ? 1 : 0);
    settings.setPluginInt ("VolumeLinear", volumeLinear ? 1 : 0);
    settings.setPluginInt ("Meter", meterMode);
    settings.setPluginInt ("OversampleDestination", oversampleDestination);
    settings.setPluginDouble ("Brightness", static_cast<double> (brightness.load()));
    settings.setPluginDouble ("Contrast", static_cast<double> (contrast.load()));

    return settings.savePlugin();
}
