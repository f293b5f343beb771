#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace wendle
{

/** The one door through which the product opens web links and folders in the
    system's programs.

    Only an absolute http or https link with a host is opened: no blanks or
    control characters, at most maximumLinkLength characters, everything
    outside RFC 3986's characters percent-encoded. Only an existing folder is
    revealed. What passes goes to the system's opener as one argument of an
    argument list, never through a shell: on Linux JUCE's
    URL::launchInDefaultBrowser and File::revealToUser hand their text to
    /bin/sh unescaped, so nothing in the product calls them.

    Message thread.
*/
class ExternalOpener
{
public:
    virtual ~ExternalOpener() = default;

    enum class Kind
    {
        webLink,
        folder
    };

    /** Opens the link in the system's browser. False when the link is refused
        or the system's opener could not be started. */
    bool openWebLink (const juce::URL& link);
    bool openWebLink (const juce::String& link);

    /** Shows the folder in the system's file manager. False when it is not an
        existing folder or the opener could not be started. */
    bool revealFolder (const juce::File& folder);

    /** The link as it is handed to the system, percent-encoded; empty when it
        is refused. */
    static juce::String checkedWebLink (const juce::String& link);

    static constexpr int maximumLinkLength = 2048;

    /** The opener every caller uses: the system's, unless a test installed one. */
    static ExternalOpener& current();

    /** The system's opener: xdg-open on Linux, open on macOS, the shell's
        default handlers on Windows. */
    static ExternalOpener& system();

    /** Makes current() give the opener while it lives (tests). */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (ExternalOpener& opener);
        ~ScopedOverride();

    private:
        ExternalOpener* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };

protected:
    /** Receives only a checked link or the full path of an existing folder. */
    virtual bool launch (Kind kind, const juce::String& checkedArgument) = 0;
};

/** Runs one program with the checked link or folder as its single argument,
    detached (the program may wait for the browser it starts) and reaped at
    once, so that no zombie is left behind. POSIX systems; on others it opens
    nothing. Tests point it at a fake program. */
class ProgramOpener : public ExternalOpener
{
public:
    /** program: a name looked up in PATH, or a path. */
    explicit ProgramOpener (juce::String program);

protected:
    bool launch (Kind kind, const juce::String& checkedArgument) override;

private:
    const juce::String program;
};

/** Opens nothing and records what it was asked to open after the checks: for tests. */
class RecordingExternalOpener : public ExternalOpener
{
public:
    struct Call
    {
        Kind kind;
        juce::String argument;
    };

    std::vector<Call> calls;
    /** What launch answers, as the system's opener would when it could (not) start. */
    bool launchSucceeds = true;

protected:
    bool launch (Kind kind, const juce::String& checkedArgument) override
    {
        calls.push_back ({ kind, checkedArgument });
        return launchSucceeds;
    }
};

} // namespace wendle
