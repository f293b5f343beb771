#pragma once

/** The messages a lockable widget sends its action listeners (the panel) from
    its lock menu. */
namespace wendle::lockmessages
{
/** The widget's own lock changed; it has changed it already. */
inline constexpr const char* update = "LockParameterUpdate";
/** Lock every knob and switch. */
inline constexpr const char* lockAll = "LockParameterAll";
/** Unlock every knob and switch. */
inline constexpr const char* unlockAll = "unLockParameterAll";
} // namespace wendle::lockmessages
