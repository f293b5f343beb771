#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace wendle
{

/** Accelerated drawing of a component and its children through OpenGL, where
    the build has it (TARSEL2_WITH_OPENGL; off in the Linux build). Without
    it attachTo and detach do nothing, so the editor's switch still toggles and
    is stored, and the components draw through the software renderer.
    The context renders the components only (multisampled); nothing draws in
    its own callbacks.

    Message thread.
*/
class AcceleratedDrawing
{
public:
    AcceleratedDrawing();
    /** Detaches first. */
    ~AcceleratedDrawing();

    /** True when this build can attach OpenGL. */
    static bool isAvailable() noexcept;

    /** Draws the component (the editor's topmost one) through OpenGL, moving
        the context from any component it was attached to before. */
    void attachTo (juce::Component& component);
    void detach();

    /** The component drawn through OpenGL now; null when none is. */
    juce::Component* getAttachedComponent() const noexcept;

private:
    struct Context;
    std::unique_ptr<Context> context;

    JUCE_DECLARE_NON_COPYABLE (AcceleratedDrawing)
};

} // namespace wendle
