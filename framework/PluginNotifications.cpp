#include "framework/PluginNotifications.h"

#include "framework/XmlFileWriter.h"
#include "framework/XmlIntake.h"
#include "platform/FileAccess.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace wendle
{
namespace
{
// The one request of the process: claimed by the service that fetches,
// waited for by those that start meanwhile.
struct RequestGate
{
    std::mutex mutex;
    std::condition_variable ended;
    bool inFlight = false; // under mutex
};

RequestGate& requestGate()
{
    static RequestGate gate;
    return gate;
}

void releaseRequest()
{
    auto& gate = requestGate();

    {
        const std::lock_guard<std::mutex> lock (gate.mutex);
        gate.inFlight = false;
    }

    gate.ended.notify_all();
}

// The network requests that run on threads of their own. A request left behind
// by a destroyed service still runs code of this library, so the library's
// unloading (the static's destruction) waits for the last of them, and joins
// every thread, so that nothing of theirs outlives the process's end.
struct RequestThreads
{
    std::mutex mutex;
    std::condition_variable ended;
    // Each request's thread, and whether its work has ended; under mutex.
    std::vector<std::pair<std::thread, std::shared_ptr<bool>>> threads;

    RequestThreads()
    {
        // JUCE's HTTP client makes process-wide statics (its library lock among
        // them) with its first stream. Made here, before this registry is
        // complete, they are destroyed after it has joined the last request.
        const juce::WebInputStream first (juce::URL(), false);
    }

    /** Runs the work on a thread of its own, kept until it is joined. */
    void start (std::function<void()> work)
    {
        auto done = std::make_shared<bool> (false);
        const std::lock_guard<std::mutex> lock (mutex);

        // Those that have ended are joined here: they are past their last step.
        for (auto it = threads.begin(); it != threads.end();)
        {
            if (*it->second)
            {
                it->first.join();
                it = threads.erase (it);
            }
            else
            {
                ++it;
            }
        }

        threads.emplace_back (std::thread ([this, work = std::move (work), done] {
                                  work();
                                  const std::lock_guard<std::mutex> ending (mutex);
                                  *done = true;
                                  ended.notify_all();
                              }),
                              done);
    }

    ~RequestThreads()
    {
        std::unique_lock<std::mutex> lock (mutex);
        const auto allDone = [this] {
            return std::all_of (threads.begin(), threads.end(), [] (const auto& t) { return *t.second; });
        };

        const bool allEnded = ended.wait_for (lock, std::chrono::seconds (30), allDone);

        for (auto& [thread, done] : threads)
            if (allEnded || *done)
                thread.join();
            else
                thread.detach();
    }
};

RequestThreads& requestThreads()
{
    static RequestThreads threads;
    return threads;
}

// "scheme://authority" in lower case, or empty for an address without one.
juce::String originOf (const juce::String& address)
{
    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false);

    if (scheme.length() == address.length())
        return {};

    const auto authority = address.fromFirstOccurrenceOf ("://", false, false)
                               .upToFirstOccurrenceOf ("/", false, false)
                               .upToFirstOccurrenceOf ("?", false, false)
                               .upToFirstOccurrenceOf ("#", false, false);

    return (scheme + "://" + authority).toLowerCase();
}

bool isRedirectStatus (int status) noexcept
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The leading digits of a version part, without leading zeros ("" for none).
juce::String leadingNumber (const juce::String& part)
{
    auto digits = part.initialSectionContainingOnly ("0123456789");

    while (digits.startsWithChar ('0'))
        digits = digits.substring (1);

    return digits;
}

// Compares two digit strings without leading zeros as numbers, however long.
int compareNumbers (const juce::String& a, const juce::String& b)
{
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;

    return a.compare (b);
}

juce::StringArray versionParts (const juce::String& version)
{
    juce::StringArray parts;

    if (version.isNotEmpty())
        parts.addTokens (version, ".", {});

    return parts;
}

// Every line feed not already after a carriage return becomes CR LF.
juce::String withCrLf (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 64);
    juce::juce_wchar previous = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '\n' && previous != '\r')
            result << '\r';

        result << juce::String::charToString (c);
        previous = c;
    }

    return result;
}
} // namespace

//==============================================================================
PluginNotifications::PluginNotifications (Identity id)
    : juce::Thread (id.makerName.removeCharacters (" ") + "PN"),
      identity (std::move (id)),
      settings (identity.productName, identity.makerName),
      clock ([] { return juce::Time::getCurrentTime(); })
{
}

PluginNotifications::~PluginNotifications()
{
    signalThreadShouldExit();

    {
        // A service waiting for another's request wakes at once.
        auto& gate = requestGate();
        {
            const std::lock_guard<std::mutex> lock (gate.mutex);
        }
        gate.ended.notify_all();
    }

    // The news thread only ever waits in slices of a few milliseconds; the
    // request it waits for is left to end by itself.
    if (! waitForThreadToExit (destructionWaitMs))
    {
        jassertfalse;
        waitForThreadToExit (-1);
    }
}

//==============================================================================
void PluginNotifications::startCheck()
{
    if (isThreadRunning())
        return;

    {
        const juce::ScopedLock sl (recordsLock);
        records.clear();
    }

    settings.loadGlobal();
    settings.loadPlugin();

    if (! settings.getGlobalBool (switchKey, true))
        return;

    cacheFile = juce::File (settings.getNotificationCacheFile());

    // Read once: what it holds is shown when it is fresh.
    juce::MemoryBlock content;
    const auto read = cacheFile.getFullPathName().isNotEmpty() ? platform::readRegularFile (cacheFile, replyLimit, content)
                                                               : platform::ReadStatus::missing;

    if (read == platform::ReadStatus::missing)
    {
        platform::createEmptyFile (cacheFile);
    }
    else if (read != platform::ReadStatus::ok)
    {
        // A FIFO, a device or a folder where the cache belongs, or a cache over
        // the cap or one we may not read: nothing is read from it or written
        // over it, so there is nothing to fetch for.
        return;
    }
    else if (isCacheFresh())
    {
        showRecordsOf (content);
    }

    address = settings.getGlobalString (addressKey, identity.defaultAddress).trim();

    // A file that names some other kind of address (a local file, another
    // protocol) is not followed anywhere.
    if (! isAcceptableAddress (address))
        return;

    {
        auto& gate = requestGate();
        const std::lock_guard<std::mutex> lock (gate.mutex);
        ownsRequest = ! gate.inFlight;
        gate.inFlight = true;
    }

    // The HTTP client's process-wide parts (and the TLS library's) are made
    // here, on the message thread, which outlives every request's thread.
    requestThreads();

    if (! startThread() && ownsRequest)
        releaseRequest();
}

void PluginNotifications::run()
{
    if (! ownsRequest)
    {
        waitForOtherRequest();

        // What the other request wrote; a cache it failed to renew stays unshown.
        if (! threadShouldExit() && isCacheFresh())
            parseCache();

        return;
    }

    fetch();
}

bool PluginNotifications::isCacheFresh() const
{
    // An unreadable date is the epoch: very old. A date in the future is a
    // clock that was wrong, or a file set so on purpose: stale as well.
    const auto ageHours = static_cast<double> ((clock() - platform::modificationTime (cacheFile)).inMilliseconds())
                          / 1000.0 / 3600.0;

    return ageHours >= 0.0 && ageHours <= cacheHours;
}

void PluginNotifications::waitForOtherRequest()
{
    auto& gate = requestGate();
    std::unique_lock<std::mutex> lock (gate.mutex);

    while (gate.inFlight && ! threadShouldExit())
        gate.ended.wait_for (lock, std::chrono::milliseconds (100));
}

/** One network request, shared by the news thread that waits for it and the
    thread that runs it; the second may outlive the service. */
struct PluginNotifications::Request
{
    // Set before the request thread starts.
    juce::String address;
    juce::String fileName;

    std::mutex mutex;
    std::condition_variable ended;
    // Under mutex: written by the request thread, read by the news thread.
    bool finished = false;
    bool complete = false;
    juce::MemoryBlock reply;
    // Under mutex: set by the news thread when it stops waiting.
    bool abandoned = false;
    // Under mutex: the stream being read, so that an abandon can cancel it.
    juce::WebInputStream* stream = nullptr;

    bool isAbandoned()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return abandoned;
    }

    /** Runs the request through its redirects; true with the whole reply. */
    bool perform (juce::MemoryBlock& out)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + requestDeadlineMs;
        auto current = address;

        for (int redirects = 0;; ++redirects)
        {
            // The client itself would follow a redirect anywhere: it follows none.
            juce::WebInputStream connection (juce::URL (current).withParameter (requestField, fileName), true);
            connection.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

            {
                const std::lock_guard<std::mutex> lock (mutex);

                if (abandoned)
                    return false;

                stream = &connection;
            }

            const auto result = read (connection, deadline, out);

            // JUCE's client on Linux loses the first header line of a reply;
            // a Location there is not seen, and the redirect is not followed.
            juce::String location;

            if (result == Step::redirect)
                location = connection.getResponseHeaders()["Location"].trim();

            {
                const std::lock_guard<std::mutex> lock (mutex);
                stream = nullptr;
            }

            if (result != Step::redirect)
                return result == Step::done;

            if (redirects >= maximumRedirects || isAbandoned())
                return false;

            current = redirectTarget (address, current, location);

            if (current.isEmpty())
                return false;
        }
    }

    enum class Step
    {
        failed,
        redirect,
        done
    };

    Step read (juce::WebInputStream& in, double deadline, juce::MemoryBlock& out)
    {
        if (! in.connect (nullptr) || isAbandoned())
            return Step::failed;

        const auto status = in.getStatusCode();

        if (isRedirectStatus (status))
            return Step::redirect;

        if (status != 200)
            return Step::failed;

        out.reset();
        juce::MemoryOutputStream sink (out, false);
        char chunk[1024];

        for (;;)
        {
            const int numRead = in.read (chunk, static_cast<int> (sizeof (chunk)));

            if (isAbandoned())
                return Step::failed;

            if (numRead <= 0)
                break;

            sink.write (chunk, static_cast<size_t> (numRead));

            if (sink.getDataSize() > replyLimit || juce::Time::getMillisecondCounterHiRes() > deadline)
                return Step::failed;
        }

        sink.flush();
        // A transfer that broke off is an error, not a short reply.
        return in.isError() ? Step::failed : Step::done;
    }
};

void PluginNotifications::fetch()
{
    auto request = std::make_shared<Request>();
    request->address = address;
    request->fileName = identity.identifier + ".mvn";

    requestThreads().start ([request] {
        juce::MemoryBlock reply;
        const bool complete = request->perform (reply);

        {
            const std::lock_guard<std::mutex> lock (request->mutex);
            request->finished = true;
            request->complete = complete;
            request->reply.swapWith (reply);
        }

        request->ended.notify_all();
    });

    juce::MemoryBlock reply;
    bool complete = false;

    {
        std::unique_lock<std::mutex> lock (request->mutex);

        while (! request->finished && ! threadShouldExit())
            request->ended.wait_for (lock, std::chrono::milliseconds (20));

        if (request->finished)
        {
            complete = request->complete;
            reply.swapWith (request->reply);
        }
        else
        {
            // Left behind, it writes nothing, so it no longer counts as the
            // process's request: a service made later asks afresh. Cancelling
            // closes the connection; whatever the client then waits on ends
            // within its time-outs.
            request->abandoned = true;

            if (request->stream != nullptr)
                request->stream->cancel();
        }
    }

    if (complete && ! threadShouldExit())
        keepReply (reply);

    releaseRequest();
}

void PluginNotifications::keepReply (const juce::MemoryBlock& reply)
{
    const auto text = juce::String::createStringFromData (reply.getData(), static_cast<int> (reply.getSize()));

    // The service's own word for a failed lookup.
    if (text.containsIgnoreCase ("error"))
        return;

    // Only a news document replaces the last good reply: a proxy's page, a
    // cut-off answer or a document type leaves the cache as it was.
    const auto document = XmlIntake::parse (text, replyLimit);

    if (document == nullptr || ! document->getTagName().equalsIgnoreCase (rootTag))
        return;

    // Through a hidden temporary file beside it, so a reader never sees half a cache.
    writeTextToFile (withCrLf (text), cacheFile, true);

    parseCache();
}

//==============================================================================
void PluginNotifications::parseCache()
{
    juce::MemoryBlock content;
    platform::readRegularFile (cacheFile, replyLimit, content);
    showRecordsOf (content);
}

void PluginNotifications::showRecordsOf (const juce::MemoryBlock& cache)
{
    juce::Array<NotificationInfo> parsed;
    bool announces = false;

    if (const auto document = XmlIntake::parse (cache.getData(), cache.getSize(), replyLimit);
        document != nullptr && document->getTagName().equalsIgnoreCase (rootTag))
    {
        const auto version = document->getStringAttribute (versionAttribute);
        const auto type = document->getStringAttribute (typeAttribute);

        if (isAcceptableVersion (version) && isNewerVersion (version, identity.currentVersion))
        {
            parsed.add ({ "New Version Available: v." + version,
                          "Log in to your account to download the new version.",
                          identity.accountLink,
                          type });

            announces = type.isNotEmpty() && type.contains (hasNewWord);
        }
    }

    {
        const juce::ScopedLock sl (recordsLock);
        records.swapWith (parsed);
    }

    if (announces)
        hasNew.store (true, std::memory_order_release);
}

int PluginNotifications::getNumNotifications() const
{
    const juce::ScopedLock sl (recordsLock);
    return records.size();
}

juce::Array<NotificationInfo> PluginNotifications::getRecordsCopy() const
{
    const juce::ScopedLock sl (recordsLock);
    return records;
}

//==============================================================================
bool PluginNotifications::isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    auto a = versionParts (candidate);
    auto b = versionParts (current);

    while (a.size() < b.size()) a.add ("0");
    while (b.size() < a.size()) b.add ("0");

    for (int i = 0; i < a.size(); ++i)
    {
        const int order = compareNumbers (leadingNumber (a[i]), leadingNumber (b[i]));

        if (order != 0)
            return order > 0;
    }

    return false;
}

bool PluginNotifications::isAcceptableVersion (const juce::String& version)
{
    return version.isNotEmpty() && version.length() <= maximumVersionLength
           && version.containsOnly ("0123456789.");
}

bool PluginNotifications::isAcceptableAddress (const juce::String& text)
{
    if (text.isEmpty() || text.length() > 2048)
        return false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c <= ' ' || c == 0x7f || c > 0x7e)
            return false;
    }

    juce::String rest;

    if (text.startsWithIgnoreCase ("https://"))
        rest = text.substring (8);
    else if (text.startsWithIgnoreCase ("http://"))
        rest = text.substring (7);
    else
        return false;

    const auto authority = rest.upToFirstOccurrenceOf ("/", false, false)
                               .upToFirstOccurrenceOf ("?", false, false)
                               .upToFirstOccurrenceOf ("#", false, false);

    // No user names: "https://maker.example@elsewhere/" is not the maker's.
    if (authority.containsChar ('@'))
        return false;

    juce::String host = authority;
    juce::String port;

    if (authority.startsWithChar ('['))
    {
        host = authority.upToFirstOccurrenceOf ("]", true, false);
        port = authority.fromFirstOccurrenceOf ("]", false, false);

        if (! host.endsWithChar (']') || host.length() < 3)
            return false;
    }
    else if (authority.containsChar (':'))
    {
        host = authority.upToFirstOccurrenceOf (":", false, false);
        port = authority.fromFirstOccurrenceOf (":", true, false);
    }

    if (host.isEmpty())
        return false;

    if (port.isNotEmpty())
    {
        const auto digits = port.substring (1);

        if (! port.startsWithChar (':') || digits.isEmpty() || digits.length() > 5 || ! digits.containsOnly ("0123456789")
            || digits.getIntValue() < 1 || digits.getIntValue() > 65535)
            return false;
    }

    return host.startsWithChar ('[')
           || host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-");
}

juce::String PluginNotifications::redirectTarget (const juce::String& firstAddress, const juce::String& currentAddress,
                                                  const juce::String& location)
{
    if (location.isEmpty())
        return {};

    const auto currentOrigin = originOf (currentAddress);
    const auto scheme = currentAddress.upToFirstOccurrenceOf ("://", false, false);
    juce::String target;

    if (location.contains ("://"))
        target = location;
    else if (location.startsWith ("//"))
        target = scheme + ":" + location;
    else if (location.startsWithChar ('/'))
        target = currentAddress.substring (0, currentOrigin.length()) + location;
    else
    {
        // Relative to the current address's folder.
        const auto path = currentAddress.substring (currentOrigin.length())
                              .upToFirstOccurrenceOf ("?", false, false)
                              .upToFirstOccurrenceOf ("#", false, false);
        const auto folder = path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", true, false) : juce::String ("/");
        target = currentAddress.substring (0, currentOrigin.length()) + folder + location;
    }

    if (! isAcceptableAddress (target))
        return {};

    // A secure address anywhere, or the service's own host and port again (a
    // plain http service may send the client on within itself).
    if (target.startsWithIgnoreCase ("https://") || originOf (target) == originOf (firstAddress))
        return target;

    return {};
}

} // namespace wendle
