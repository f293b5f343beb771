#include "editor/Tarsel2Editor.h"

#include "editor/Tarsel2PluginWindow.h"
#include "effect/Tarsel2.h"
#include "ui/WendleLookAndFeel.h"

#include <cmath>

namespace
{
constexpr double minimumScale = Tarsel2::minimumGuiScale;
constexpr double maximumScale = Tarsel2::maximumGuiScale;
} // namespace

juce::Rectangle<int> Tarsel2Editor::sizeForScale (double scale) noexcept
{
    return { static_cast<int> (scale * Tarsel2PluginWindow::width), static_cast<int> (scale * Tarsel2PluginWindow::height) };
}

double Tarsel2Editor::scaleForWidth (int width) noexcept
{
    return juce::jlimit (minimumScale, maximumScale, static_cast<double> (width) / Tarsel2PluginWindow::width);
}

Tarsel2Editor::Tarsel2Editor (Tarsel2& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setLookAndFeel (&processor.getLookAndFeel());

    setResizable (true, true);
    setResizeLimits (sizeForScale (minimumScale).getWidth(), sizeForScale (minimumScale).getHeight(),
                     sizeForScale (maximumScale).getWidth(), sizeForScale (maximumScale).getHeight());
    getConstrainer()->setFixedAspectRatio (static_cast<double> (Tarsel2PluginWindow::width) / Tarsel2PluginWindow::height);

    const auto size = sizeForScale (juce::jlimit (minimumScale, maximumScale, processor.getGuiScale()));
    setSize (size.getWidth(), size.getHeight());
    setOpaque (true);

    window = std::make_unique<Tarsel2PluginWindow> (processor, *this);
    addAndMakeVisible (*window);
    applyScale();

    // The corner's double-click reaches mouseDown.
    if (resizableCorner != nullptr)
    {
        resizableCorner->addMouseListener (this, true);
        resizableCorner->toFront (false);
    }

    // The news are asked for when an editor first opens, if the instance
    // has not asked yet.
    processor.startNewsCheck();
}

Tarsel2Editor::~Tarsel2Editor()
{
    // A resize made just before the editor closes is saved now rather than lost.
    if (isTimerRunning())
    {
        stopTimer();
        processor.savePluginSettings();
    }

    if (resizableCorner != nullptr)
        resizableCorner->removeMouseListener (this);

    window = nullptr;
    setLookAndFeel (nullptr);
}

void Tarsel2Editor::paint (juce::Graphics& g)
{
    Tarsel2PluginWindow::paintGround (g, getLocalBounds());
}

void Tarsel2Editor::resized()
{
    if (window != nullptr)
        applyScale();

    if (resizableCorner != nullptr)
        resizableCorner->toFront (false);
}

void Tarsel2Editor::applyScale()
{
    // The width alone sets the scale: a host that ignores the aspect ratio
    // gets the panel at the width's scale on the background colour.
    const double scale = scaleForWidth (getWidth());
    processor.setGuiScale (scale);
    window->setTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    window->setTopLeftPosition (0, 0);

    if (! isTimerRunning())
        startTimer (saveDelayMs);
}

void Tarsel2Editor::mouseDown (const juce::MouseEvent& e)
{
    if (resizableCorner == nullptr || e.eventComponent != resizableCorner.get() || e.getNumberOfClicks() < 2)
        return;

    processor.setGuiScale (1.0);
    setSize (Tarsel2PluginWindow::width, Tarsel2PluginWindow::height);
    repaint();
    window->repaint();

    // Replaces a pending save: the reset is applied once more, then saved.
    startTimer (resetDelayMs);
}

void Tarsel2Editor::timerCallback()
{
    if (getTimerInterval() == resetDelayMs)
    {
        processor.setGuiScale (1.0);
        setSize (Tarsel2PluginWindow::width, Tarsel2PluginWindow::height);
        repaint();
        window->repaint();
    }

    stopTimer();
    processor.savePluginSettings();
}

//==============================================================================
juce::AudioProcessorEditor* Tarsel2::createEditor()
{
    return new Tarsel2Editor (*this);
}
