#pragma once

#include "framework/SettingsStore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace wendle
{

/** One news record as the notification views show it. */
struct NotificationInfo
{
    juce::String title;
    juce::String message;
    juce::String link;
    juce::String type;
};

/** Asks the maker's news service, on a thread of its own, whether a newer
    version of the plug-in is out, keeps the service's last good reply in a
    cache file, and turns the cached reply into at most one notification record
    for the editor.

    The request is a POST of the news file name to the address that the
    maker-wide settings name under addressKey (the owner's default when they
    name none; nothing is fetched when they name something that is not an
    http or https address with a host). The cache lives in the maker's
    Temp/News folder; a cache at most 36 hours old is shown at once.

    Only one request is in flight per process: a service that starts its
    check while another's request runs does not ask the network; it waits for
    that request to end and then reads the cache it wrote.

    Redirects are followed by the service itself, at most maximumRedirects of
    them, and only to https addresses (or back to the very host and port first
    asked). The cache is read only when it is a regular file (a FIFO or folder
    in its place means no check at all), and a cache dated in the future is
    stale.

    Threads: startCheck, setClock and the destructor belong to the message
    thread; the readers (hasNewNotifications, clearNewFlag, getRecordsCopy,
    getNumNotifications) may run on any thread. The network request runs on a
    thread of its own that the service can leave behind: the destructor
    cancels it and returns within about a second however the network behaves
    (a connection that hangs in the system's connect included). A request left
    behind ends by itself within its time-outs and touches nothing after it is
    left; the library waits for such requests before it is unloaded.
*/
class PluginNotifications : private juce::Thread
{
public:
    /** What the owner hands in: the service knows no product of its own. */
    struct Identity
    {
        juce::String identifier;     // the request asks for identifier + ".mvn"
        juce::String productName;    // names the cache file
        juce::String makerName;      // names the maker's folder and the thread
        juce::String currentVersion; // what a newer version is measured against
        juce::String defaultAddress; // the news service, when the settings name none
        juce::String accountLink;    // where a record sends the user
    };

    explicit PluginNotifications (Identity identity);
    ~PluginNotifications() override;

    /** Reads the switch and the address, shows a fresh cache at once and starts
        the thread that fetches (or follows another instance's fetch). Does
        nothing while a check of this service still runs. Message thread. */
    void startCheck();

    /** Rebuilds the records from the cache file. Any thread. */
    void parseCache();

    /** Dotted numbers compared part by part (missing parts count as 0, each
        part's value is its leading digits). */
    static bool isNewerVersion (const juce::String& candidate, const juce::String& current);

    /** An http or https address with a host, of printable characters only. */
    static bool isAcceptableAddress (const juce::String& address);

    /** Where a redirect from the address leads (the Location resolved against
        it); empty when it may not be followed: only to an https address, or
        to the same scheme, host and port as the address first asked. */
    static juce::String redirectTarget (const juce::String& firstAddress, const juce::String& currentAddress,
                                        const juce::String& location);

    /** What the title may show of the announced version: digits and dots. */
    static bool isAcceptableVersion (const juce::String& version);

    //==============================================================================
    // For the notification views. Any thread.
    bool hasNewNotifications() const noexcept { return hasNew.load (std::memory_order_acquire); }
    void clearNewFlag() noexcept { hasNew.store (false, std::memory_order_release); }
    int getNumNotifications() const;
    juce::Array<NotificationInfo> getRecordsCopy() const;

    //==============================================================================
    /** True while this service's thread runs. */
    bool isCheckRunning() const { return isThreadRunning(); }
    /** Waits for this service's thread to end; false when it still runs. */
    bool waitForCheckToEnd (int timeoutMs) { return waitForThreadToExit (timeoutMs); }

    /** The clock that dates the cache (the system's by default). Message thread,
        before startCheck. */
    void setClock (std::function<juce::Time()> newClock) { clock = std::move (newClock); }

    //==============================================================================
    // Maker-wide settings keys.
    static constexpr const char* switchKey = "MV-pn1";
    static constexpr const char* addressKey = "MV-NewsAddress";

    // The reply: <PLUGIN_NEWS_UPDATE version="2.3.0" tag="release notify"/>.
    static constexpr const char* rootTag = "PLUGIN_NEWS_UPDATE";
    static constexpr const char* versionAttribute = "version";
    static constexpr const char* typeAttribute = "tag";
    static constexpr const char* hasNewWord = "notify";
    static constexpr const char* requestField = "file";

    /** A news reply is a line or two; anything longer is not one. */
    static constexpr size_t replyLimit = 64 * 1024;
    static constexpr int maximumVersionLength = 20;
    static constexpr double cacheHours = 36.0;
    /** Connecting, and any stretch of under 100 bytes a second, end the request. */
    static constexpr int connectionTimeoutMs = 5000;
    /** The whole reply must have arrived by then. */
    static constexpr int requestDeadlineMs = 20000;
    static constexpr int maximumRedirects = 5;
    /** How long the destructor waits for the news thread. */
    static constexpr int destructionWaitMs = 1000;

private:
    struct Request;

    void run() override;
    void fetch();
    void keepReply (const juce::MemoryBlock& reply);
    void waitForOtherRequest();
    /** Rebuilds the records from the cache's bytes. */
    void showRecordsOf (const juce::MemoryBlock& cache);
    bool isCacheFresh() const;

    const Identity identity;

    // Set by startCheck before the thread starts; read by the thread.
    juce::File cacheFile;
    juce::String address;
    bool ownsRequest = false;

    // Message thread only.
    SettingsStore settings;
    // Set before startCheck; the thread only calls it.
    std::function<juce::Time()> clock;

    // Written by whichever thread parses, read by the views, under recordsLock.
    mutable juce::CriticalSection recordsLock;
    juce::Array<NotificationInfo> records;
    // Set by a parse, cleared by the views.
    std::atomic<bool> hasNew { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};

} // namespace wendle
