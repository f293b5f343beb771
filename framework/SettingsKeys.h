#pragma once

/** Keys of the maker-wide settings file that more than one layer reads or
    writes: the processor loads them, the options menu stores them. */
namespace wendle::settingskeys
{
/** The mouse buttons swapped for left-handed users (knobs and switches). */
inline constexpr const char* leftHandedMouse = "MV-LHMouse";
/** Drawing through OpenGL where the build has it. */
inline constexpr const char* acceleratedDrawing = "MV-AccelerateGUI";
} // namespace wendle::settingskeys
