#include "framework/PluginNotifications.h"

#include "framework/XmlFileWriter.h"
#include "framework/XmlIntake.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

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
        // The request blocks inside JUCE's HTTP client; cancelling closes its
        // connection, and the client's next wake-up (within a second) ends it.
        const juce::ScopedLock sl (streamLock);

        if (activeStream != nullptr)
            activeStream->cancel();
    }

    {
        // A service waiting for another's request wakes at once.
        auto& gate = requestGate();
        { const std::lock_guard<std::mutex> lock (gate.mutex); }
        gate.ended.notify_all();
    }

    // Never killed: with the request cancelled the thread ends by itself, and
    // a host unloading the library must not find it still running.
    if (! waitForThreadToExit (3000))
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

    if (cacheFile.getFullPathName().isNotEmpty() && cacheFile.existsAsFile())
    {
        if (isCacheFresh())
            parseCache();
    }
    else
    {
        cacheFile.create();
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
    releaseRequest();
}

bool PluginNotifications::isCacheFresh() const
{
    // An unreadable date is the epoch: very old.
    const auto ageHours = static_cast<double> ((clock() - cacheFile.getLastModificationTime()).inMilliseconds())
                          / 1000.0 / 3600.0;

    return ageHours <= cacheHours;
}

void PluginNotifications::waitForOtherRequest()
{
    auto& gate = requestGate();
    std::unique_lock<std::mutex> lock (gate.mutex);

    while (gate.inFlight && ! threadShouldExit())
        gate.ended.wait_for (lock, std::chrono::milliseconds (100));
}

void PluginNotifications::fetch()
{
    const auto url = juce::URL (address).withParameter (requestField, identity.identifier + ".mvn");
    auto stream = std::make_unique<juce::WebInputStream> (url, true);
    stream->withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (maximumRedirects);

    {
        const juce::ScopedLock sl (streamLock);

        if (threadShouldExit())
            return;

        activeStream = stream.get();
    }

    juce::MemoryBlock reply;
    const bool complete = readReply (*stream, reply);

    {
        const juce::ScopedLock sl (streamLock);
        activeStream = nullptr;
    }

    stream.reset();

    if (! complete || threadShouldExit())
        return;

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
    writeTextToFile (withCrLf (text), cacheFile, juce::TemporaryFile::useHiddenFile);

    parseCache();
}

bool PluginNotifications::readReply (juce::WebInputStream& stream, juce::MemoryBlock& reply)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + requestDeadlineMs;

    if (! stream.connect (nullptr) || threadShouldExit())
        return false;

    if (stream.getStatusCode() != 200)
        return false;

    juce::MemoryOutputStream out (reply, false);
    char chunk[1024];

    for (;;)
    {
        const int numRead = stream.read (chunk, static_cast<int> (sizeof (chunk)));

        if (threadShouldExit())
            return false;

        if (numRead <= 0)
            break;

        out.write (chunk, static_cast<size_t> (numRead));

        if (out.getDataSize() > replyLimit || juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
    }

    out.flush();
    // A transfer that broke off is an error, not a short reply.
    return ! stream.isError();
}

//==============================================================================
void PluginNotifications::parseCache()
{
    juce::Array<NotificationInfo> parsed;
    bool announces = false;

    if (const auto document = XmlIntake::parseFile (cacheFile, replyLimit);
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

} // namespace wendle
