/*
 * Points one OpenGL context at a component or, in a build without OpenGL, offers the same calls
 * with no effect. The preprocessor picks one whole set, so callers need no condition of their own.
 */
#include "platform/AcceleratedDrawing.h"

#if TARSEL2_WITH_OPENGL
 #include <juce_opengl/juce_opengl.h>
#endif

namespace wendle
{

#if TARSEL2_WITH_OPENGL
struct AcceleratedDrawing::Context
{
    // Set before any attachTo, because JUCE reads it when it creates the native context.
    Context() { openGL.setMultisamplingEnabled (true); }

    juce::OpenGLContext openGL;
};

AcceleratedDrawing::AcceleratedDrawing() : context (std::make_unique<Context>()) {}

AcceleratedDrawing::~AcceleratedDrawing() { detach(); }

bool AcceleratedDrawing::isAvailable() noexcept { return true; }

void AcceleratedDrawing::attachTo (juce::Component& component)
{
    if (context->openGL.getTargetComponent() != &component)
        context->openGL.attachTo (component);
}

void AcceleratedDrawing::detach() { context->openGL.detach(); }

juce::Component* AcceleratedDrawing::getAttachedComponent() const noexcept
{
    return context->openGL.getTargetComponent();
}
#else
// Empty but defined, because the unique_ptr needs a complete type where the destructor is defined;
// context stays null here.
struct AcceleratedDrawing::Context
{};

AcceleratedDrawing::AcceleratedDrawing() = default;
AcceleratedDrawing::~AcceleratedDrawing() = default;

bool AcceleratedDrawing::isAvailable() noexcept { return false; }
void AcceleratedDrawing::attachTo (juce::Component&) {}
void AcceleratedDrawing::detach() {}
juce::Component* AcceleratedDrawing::getAttachedComponent() const noexcept { return nullptr; }
#endif

} // namespace wendle
