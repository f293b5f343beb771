// The news service against a server of our own on the loopback address: what
// each kind of reply leaves in the cache and in the records, the cache's age
// rule, the switch and the address rule, and a destruction that never waits
// for a stalled server.

#include "framework/PluginNotifications.h"
#include "support/DocumentsRoot.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <thread>

using testsupport::LoopbackHttpServer;
using wendle::PluginNotifications;

namespace
{
// Handed to the service through identity() and expected back in each record, so a link taken from
// a reply, such as the one in the first reply case, would show up as a mismatch.
const juce::String accountLink ("https://www.morvane.com/account/?source=pni");
// Nothing listens there: a request that should not happen fails at once.
const juce::String closedPort ("http://127.0.0.1:9/news/plugins/");

// The running version is 2.2.0, which decides the results expected below: 2.2.1 and 2.3.0 are
// announced, 2.1.9 is not. A test that wants an answer has to name its server with useAddress(),
// since the address given here leads nowhere.
PluginNotifications::Identity identity()
{
    return { "Tarsel2", "Tarsel 2", "Morvane", "2.2.0", closedPort, accountLink };
}

// A failed load is not reported: the string just stays empty, which matches none of the cache
// contents the tests expect. Comparing raw bytes keeps CR LF and LF apart.
std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data.toString().toStdString();
}

/** A throw-away documents root with the news service's files in it. */
struct NewsRoot
{
    // The tests declare their NewsRoot before the service, so the service and its thread are gone
    // before the folders are.
    testsupport::ScopedDocumentsRoot root;

    // The file name has to follow the first field of identity(), and the request body checked
    // below repeats it.
    juce::File cache() const { return root.maker().getChildFile ("Temp/News/Tarsel2.mvn"); }
    juce::File newsFolder() const { return cache().getParentDirectory(); }

    // Replaces the whole file, so a second call drops the attributes of the first. The attributes
    // go in as given, so their values must already be legal XML. A failed ASSERT_TRUE returns from
    // this helper but not from the test, which records the failure and runs on.
    void writeGlobalSettings (const juce::String& attributes)
    {
        ASSERT_TRUE (root.settingsFolder().createDirectory());
        ASSERT_TRUE (root.settingsFolder().getChildFile ("Morvane.mvs").replaceWithText ("<MORVANE_GLOBAL_SETTINGS " + attributes + "/>"));
    }

    void useAddress (const juce::String& address)
    {
        writeGlobalSettings ("MV-NewsAddress=\"" + address + "\"");
    }

    /** A cache of these bytes, modified the given time ago. */
    void writeCache (const std::string& bytes, juce::RelativeTime age)
    {
        ASSERT_TRUE (newsFolder().createDirectory());
        ASSERT_TRUE (cache().replaceWithData (bytes.data(), bytes.size()));
        // Set last, because writing the bytes stamps the file with the present time.
        ASSERT_TRUE (cache().setLastModificationTime (juce::Time::getCurrentTime() - age));
    }
};

// Announces 2.2.5, newer than the 2.2.0 of identity(), so it would give a record if it were shown.
// No records right after the start therefore means that its age of 40 hours kept it back.
const std::string previousCache = "<?xml version=\"1.0\"?>\r\n<PLUGIN_NEWS_UPDATE version=\"2.2.5\" tag=\"notify\"/>\r\n";
} // namespace

//==============================================================================
TEST (NotificationRules, VersionComparisonFollowsDottedNumbers)
{
    struct Case
    {
        const char* candidate;
        const char* current;
        bool newer;
    };
    // clang-format off
    const Case cases[] = {
        { "2.2.1", "2.2.0", true },   { "3", "2.2.0", true },      { "2.2.0.1", "2.2.0", true },
        { "2.2", "2.2.0", false },    { "2.2.0", "2.2.0", false }, { "2.1.9", "2.2.0", false },
        { "2.2.0b", "2.2.0", false }, { "", "2.2.0", false },      { "2.10.0", "2.9.9", true },
        { "2.9.9", "2.10.0", false }, { "02.3", "2.2.0", true },   { "2..3", "2.0.2", true },
        // far past what an int holds, compared as numbers all the same
        { "99999999999999999999", "2.2.0", true }, { "2.2.0", "99999999999999999999", false },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (PluginNotifications::isNewerVersion (c.candidate, c.current), c.newer)
            << "'" << c.candidate << "' against '" << c.current << "'";
}

TEST (NotificationRules, OnlyWebAddressesWithAHostAreAccepted)
{
    struct Case
    {
        const char* address;
        bool accepted;
    };
    // clang-format off
    const Case cases[] = {
        { "https://www.morvane.com/news/plugins/", true }, { "http://127.0.0.1:8080/news", true },
        { "HTTPS://News.Example", true },                  { "http://[::1]:80/", true },
        { "https://news.example?x=1", true },
        { "file:///etc/passwd", false },  { "ftp://news.example/", false }, { "javascript:alert(1)", false },
        { "https://", false },            { "https:///news", false },       { "http://:80/", false },
        { "https://news example/", false }, { "https://news.example/\n", false },
        { "https://maker.example@elsewhere.example/", false }, { "http://news.example:99999/", false },
        { "http://news.example:/", false }, { "news.example/plugins", false }, { "", false },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (PluginNotifications::isAcceptableAddress (c.address), c.accepted) << c.address;
}

//==============================================================================
TEST (NotificationThreads, RepliesLeaveTheCacheAndTheRecordsTheyShould)
{
    using B = LoopbackHttpServer::Behaviour;

    // Three outcomes are covered. A sound document with a newer version is cached and gives a
    // record. A sound one whose version is older, malformed or too long is cached too, but gives
    // no record. A refused reply changes neither. Cached text ends its lines in CR LF, whichever
    // line ends the reply used.
    struct Case
    {
        const char* name;
        std::string reply;
        B behaviour;
        std::string cacheAfter; // empty: the previous cache, bytes and date untouched
        juce::String title;     // empty: no record
        // Needs both a record and the word notify in the tag: the second case shows 2.2.1 but is
        // tagged release alone, so the flag stays down.
        bool hasNew;
    };

    // clang-format off
    const Case cases[] = {
        { "newer, LF line ends, a link of its own",
          "<?xml version=\"1.0\"?>\n<PLUGIN_NEWS_UPDATE version=\"2.3.0\" tag=\"release notify\" link=\"https://elsewhere.example/\"/>\n",
          B::reply,
          "<?xml version=\"1.0\"?>\r\n<PLUGIN_NEWS_UPDATE version=\"2.3.0\" tag=\"release notify\" link=\"https://elsewhere.example/\"/>\r\n",
          "New Version Available: v.2.3.0", true },
        { "newer, CR LF already, no has-new word",
          "<plugin_news_update version=\"2.2.1\" tag=\"release\">\r\n</plugin_news_update>\r\n", B::reply,
          "<plugin_news_update version=\"2.2.1\" tag=\"release\">\r\n</plugin_news_update>\r\n",
          "New Version Available: v.2.2.1", false },
        { "older", "<PLUGIN_NEWS_UPDATE version=\"2.1.9\" tag=\"notify\"/>", B::reply,
          "<PLUGIN_NEWS_UPDATE version=\"2.1.9\" tag=\"notify\"/>", {}, false },
        { "a version that is not digits and dots", "<PLUGIN_NEWS_UPDATE version=\"3.0 &lt;b&gt;now&lt;/b&gt;\" tag=\"notify\"/>",
          B::reply, "<PLUGIN_NEWS_UPDATE version=\"3.0 &lt;b&gt;now&lt;/b&gt;\" tag=\"notify\"/>", {}, false },
        { "a version too long to show", "<PLUGIN_NEWS_UPDATE version=\"3.0.0.0.0.0.0.0.0.0.0\" tag=\"notify\"/>",
          B::reply, "<PLUGIN_NEWS_UPDATE version=\"3.0.0.0.0.0.0.0.0.0.0\" tag=\"notify\"/>", {}, false },
        { "the word error", "<PLUGIN_NEWS_UPDATE version=\"9.0.0\" tag=\"ERRor notify\"/>", B::reply, {}, {}, false },
        { "garbage", "\x01\x02 not a document at all <<<", B::reply, {}, {}, false },
        { "another document", "<html><body>Proxy login</body></html>", B::reply, {}, {}, false },
        { "a document type",
          "<?xml version=\"1.0\"?><!DOCTYPE PLUGIN_NEWS_UPDATE [<!ENTITY v \"9.0.0\">]><PLUGIN_NEWS_UPDATE version=\"&v;\" tag=\"notify\"/>",
          B::reply, {}, {}, false },
        { "an endless reply", {}, B::endless, {}, {}, false },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new root and a new server for each case, so that the request count and the cache
        // belong to this reply alone.
        NewsRoot files;

        LoopbackHttpServer server (c.reply, c.behaviour);
        ASSERT_TRUE (server.isListening());
        files.useAddress (server.address());
        // Old enough to be fetched again, not shown at start.
        files.writeCache (previousCache, juce::RelativeTime::hours (40));
        // Read back instead of computed, since the file system may store the time more coarsely
        // than it was given.
        const auto previousDate = files.cache().getLastModificationTime();
        const auto started = juce::Time::getCurrentTime();

        {
            // The service lives in a block of its own, so it is destroyed before the files and the
            // server's counters are examined.
            PluginNotifications news (identity());
            news.startCheck();
            EXPECT_EQ (news.getNumNotifications(), 0);
            ASSERT_TRUE (news.waitForCheckToEnd (15000));
            // Also guards the look at the first request further down, which needs at least one to
            // be there.
            ASSERT_EQ (server.requestsRead(), 1);

            const auto records = news.getRecordsCopy();

            if (c.title.isEmpty())
            {
                EXPECT_EQ (records.size(), 0);
            }
            else
            {
                ASSERT_EQ (records.size(), 1);
                EXPECT_EQ (records[0].title, c.title);
                EXPECT_EQ (records[0].message, "Log in to your account to download the new version.");
                EXPECT_EQ (records[0].link, accountLink) << "the link never comes from the reply";
                // The type is the reply's whole tag attribute, not a single word of it: for the
                // first case the text tag="release notify" has to be found in the reply.
                EXPECT_TRUE (juce::String (c.reply).contains ("tag=\"" + records[0].type + "\""));
            }

            EXPECT_EQ (news.hasNewNotifications(), c.hasNew);
            news.clearNewFlag();
            EXPECT_FALSE (news.hasNewNotifications());
        }

        if (c.cacheAfter.empty())
        {
            EXPECT_EQ (readBytes (files.cache()), previousCache);
            // The date matters as much as the bytes, because the age rule counts from it: a
            // refused reply that renewed it would make old news look recent.
            EXPECT_EQ (files.cache().getLastModificationTime(), previousDate);
        }
        else
        {
            EXPECT_EQ (readBytes (files.cache()), c.cacheAfter);
            // Two seconds of slack for file systems that keep coarse times.
            EXPECT_GE (files.cache().getLastModificationTime().toMilliseconds(), started.toMilliseconds() - 2000);
        }

        // never read far past the cap (what the sockets buffer aside)
        EXPECT_LT (server.bytesSent(), size_t (32) << 20);

        // no temporary file left beside it, hidden or not
        EXPECT_EQ (files.newsFolder().getNumberOfChildFiles (juce::File::findFiles), 1);

        const auto request = juce::String (server.requests().front());
        EXPECT_TRUE (request.startsWith ("POST /news/plugins/ HTTP/1.1\r\n")) << request;
        // The body names the cache file and follows the blank line that ends the headers. Matching
        // the end of the request also shows that nothing comes after it.
        EXPECT_TRUE (request.endsWith ("\r\n\r\nfile=Tarsel2.mvn")) << request;
    }
}

// The limit includes 36 hours itself. The clock is set to the file's own date plus the wanted age,
// so the edge is met exactly; with the real clock, a file dated 36 hours back would already be
// past the limit when the service looked at it.
TEST (NotificationThreads, CacheOfAtMost36HoursShowsAtStartAndSurvivesAFailedRequest)
{
    const std::string announcement = "<PLUGIN_NEWS_UPDATE version=\"2.3.0\" tag=\"notify\"/>";

    struct Case
    {
        const char* name;
        std::string cache;
        juce::RelativeTime age;
        // Stands for the flag as well, since the announcement is tagged notify: one record means
        // the flag is up, none means it is down.
        int recordsAtStart;
    };
    const Case cases[] = {
        { "exactly 36 h", announcement, juce::RelativeTime::hours (36), 1 },
        { "36 h and 1 s", announcement, juce::RelativeTime::hours (36) + juce::RelativeTime::seconds (1), 0 },
        { "fresh, with a document type",
          "<!DOCTYPE PLUGIN_NEWS_UPDATE [<!ENTITY v \"2.3.0\">]><PLUGIN_NEWS_UPDATE version=\"&v;\" tag=\"notify\"/>",
          juce::RelativeTime::hours (1), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NewsRoot files;

        // The text after the element makes this a failed reply. Were it taken all the same, 9.9.9
        // would add a record to the cases that start with none.
        LoopbackHttpServer server ("<PLUGIN_NEWS_UPDATE version=\"9.9.9\"/>error");
        files.useAddress (server.address());
        files.writeCache (c.cache, juce::RelativeTime::hours (1));
        const auto modified = files.cache().getLastModificationTime();

        PluginNotifications news (identity());
        // Has to be set before startCheck(), which judges the cache's age. The lambda holds
        // references, and both modified and c outlive the service.
        news.setClock ([&] { return modified + c.age; });
        news.startCheck();
        EXPECT_EQ (news.getNumNotifications(), c.recordsAtStart);
        EXPECT_EQ (news.hasNewNotifications(), c.recordsAtStart > 0);

        // fetched again in either case; the failed reply leaves what was shown
        ASSERT_TRUE (news.waitForCheckToEnd (15000));
        EXPECT_EQ (server.requestsRead(), 1);
        EXPECT_EQ (news.getNumNotifications(), c.recordsAtStart);
    }
}

// One server stands by for all the cases, and its connections are counted after the last service
// is gone, so a late attempt by any of them would still be seen.
TEST (NotificationThreads, SwitchedOffOrAForeignAddressAsksNothing)
{
    LoopbackHttpServer server ("<PLUGIN_NEWS_UPDATE version=\"2.3.0\" tag=\"notify\"/>");

    struct Case
    {
        const char* name;
        juce::String settings;
        // The switch acts before the cache file is made, the address rule after it: switched off
        // leaves no file, while a refused address still leaves one.
        bool createsCache;
    };
    // The file and ftp cases point at the live server's own port under another scheme, so a
    // service that overlooked the scheme would connect and be counted.
    const Case cases[] = {
        { "switched off", "MV-pn1=\"0\" MV-NewsAddress=\"" + server.address() + "\"", false },
        { "a local file", "MV-NewsAddress=\"file://" + server.address().fromFirstOccurrenceOf ("//", false, false) + "\"", true },
        { "another protocol", "MV-NewsAddress=\"ftp://127.0.0.1:" + juce::String (server.port()) + "/\"", true },
        { "no host", "MV-NewsAddress=\"http:///news\"", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NewsRoot files;
        files.writeGlobalSettings (c.settings);

        PluginNotifications news (identity());
        news.startCheck();
        // Asked straight after the start, without waiting: no check may be under way at all.
        EXPECT_FALSE (news.isCheckRunning());
        EXPECT_EQ (files.cache().existsAsFile(), c.createsCache);
    }

    EXPECT_EQ (server.connections(), 0);
}

TEST (NotificationThreads, DestructionDuringAStalledRequestIsQuick)
{
    NewsRoot files;
    LoopbackHttpServer server ({}, LoopbackHttpServer::Behaviour::stall);
    files.useAddress (server.address());
    files.writeCache (previousCache, juce::RelativeTime::hours (40));

    // JUCE's HTTP client wakes once a second while it waits for an answer;
    // a cancelled request ends at its next wake-up. Destroyed at several
    // points of that second, the worst case close to a whole one.
    double worstMs = 0.0, totalMs = 0.0;
    // The mean printed below divides by 4.0, so another number of offsets needs a change there
    // too.
    const int offsetsMs[] = { 50, 300, 550, 800 };

    for (const int offset : offsetsMs)
    {
        // Held by pointer so that reset() runs the destructor at a chosen moment and can be timed.
        auto news = std::make_unique<PluginNotifications> (identity());
        // The server is shared by the rounds and its count keeps growing, so each round waits for
        // one request more than it found.
        const int requestsBefore = server.requestsRead();
        news->startCheck();
        // The offset counts from the moment the server has read the request, when the client has
        // begun to wait for its answer.
        ASSERT_TRUE (server.waitForRequests (requestsBefore + 1, 10000));
        std::this_thread::sleep_for (std::chrono::milliseconds (offset));

        const auto before = juce::Time::getMillisecondCounterHiRes();
        news.reset();
        const auto ms = juce::Time::getMillisecondCounterHiRes() - before;
        worstMs = juce::jmax (worstMs, ms);
        totalMs += ms;
    }

    std::cout << "destruction during a stalled request: worst " << juce::roundToInt (worstMs) << " ms, mean "
              << juce::roundToInt (totalMs / 4.0) << " ms\n";
    // a second of the client's, and room for a loaded machine
    EXPECT_LT (worstMs, 1500.0);
    // Four cancelled requests later, the cache still holds its first bytes.
    EXPECT_EQ (readBytes (files.cache()), previousCache);
}

TEST (NotificationThreads, AStalledServerIsGivenUpOnByItself)
{
    NewsRoot files;
    LoopbackHttpServer server ({}, LoopbackHttpServer::Behaviour::stall);
    files.useAddress (server.address());

    PluginNotifications news (identity());
    news.startCheck();
    ASSERT_TRUE (server.waitForRequests (1, 10000));

    // after the connection time-out of silence, not whenever the server hangs up
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Together with the next check this sets a window from one second under the time-out to three
    // seconds over it. The lower edge rules out a request that ended early for some other reason,
    // the upper one a service that waits on.
    EXPECT_TRUE (news.waitForCheckToEnd (PluginNotifications::connectionTimeoutMs + 3000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, PluginNotifications::connectionTimeoutMs - 1000.0);
    EXPECT_EQ (news.getNumNotifications(), 0);
}

TEST (NotificationThreads, ViewsReadTheRecordsWhileTheNewsThreadParses)
{
    NewsRoot files;
    LoopbackHttpServer server ("<PLUGIN_NEWS_UPDATE version=\"2.3.0\" tag=\"notify\"/>");
    files.useAddress (server.address());
    // shown at start, then parsed again on the news thread
    files.writeCache ("<PLUGIN_NEWS_UPDATE version=\"2.4.0\" tag=\"notify\"/>", juce::RelativeTime::hours (1));

    PluginNotifications news (identity());
    news.startCheck();

    int reads = 0;

    // The second condition forces one pass even if the check has ended before the loop begins.
    while (news.isCheckRunning() || reads == 0)
    {
        // The loop walks a copy, so the news thread may replace the records meanwhile. A title has
        // to be wholly the old one or wholly the new one.
        for (const auto& record : news.getRecordsCopy())
            ASSERT_TRUE (record.title == "New Version Available: v.2.4.0" || record.title == "New Version Available: v.2.3.0")
                << record.title;

        // The result does not matter; the call reads the flag while the other thread may be
        // changing it.
        news.hasNewNotifications();
        ++reads;
    }

    // The reply replaces the cached record and does not join it. It wins although 2.3.0 is lower
    // than the cached 2.4.0, since versions are measured against the running 2.2.0.
    ASSERT_EQ (news.getNumNotifications(), 1);
    EXPECT_EQ (news.getRecordsCopy()[0].title, "New Version Available: v.2.3.0");
}
