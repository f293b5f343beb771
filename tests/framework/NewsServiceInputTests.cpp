// What the news service takes from outside: where a redirect may lead, a cache
// file that is something else or dated in the future, and a network that
// leaves a connection hanging while the instance is deleted. Loopback only.

#include "framework/PluginNotifications.h"
#include "support/DocumentsRoot.h"
#include "support/HostileFiles.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

using testsupport::Hostile;
using testsupport::LoopbackHttpServer;
using wendle::PluginNotifications;

namespace
{
const std::string newerVersion = "<PLUGIN_NEWS_UPDATE version=\"2.3.0\" tag=\"notify\"/>";

PluginNotifications::Identity identityFor (const juce::String& address)
{
    return { "Tarsel2", "Tarsel 2", "Morvane", "2.2.0", address, "https://www.morvane.com/account/?source=pni" };
}

struct NewsFiles
{
    testsupport::ScopedDocumentsRoot root;

    juce::File cache() const { return root.maker().getChildFile ("Temp/News/Tarsel2.mvn"); }

    void useAddress (const juce::String& address)
    {
        ASSERT_TRUE (root.settingsFolder().createDirectory());
        ASSERT_TRUE (root.settingsFolder().getChildFile ("Morvane.mvs").replaceWithText ("<MORVANE_GLOBAL_SETTINGS MV-NewsAddress=\"" + address + "\"/>"));
    }
};

/** A listener whose queue is full: the system drops the next connection's
    handshake, so a client's connect hangs as it does behind a host that drops
    packets. */
struct HangingListener
{
    HangingListener()
    {
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (addr);

        if (::bind (listener, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) != 0 || ::listen (listener, 0) != 0
            || ::getsockname (listener, reinterpret_cast<sockaddr*> (&addr), &length) != 0)
            return;

        port = ntohs (addr.sin_port);

        // Fill the queue: these are never accepted.
        for (int i = 0; i < 4; ++i)
        {
            const int client = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect (client, reinterpret_cast<sockaddr*> (&addr), sizeof (addr));
            fillers.push_back (client);
        }

        juce::Thread::sleep (100);
    }

    ~HangingListener()
    {
        for (const int fd : fillers)
            ::close (fd);

        ::close (listener);
    }

    juce::String address() const { return "http://127.0.0.1:" + juce::String (port) + "/news/plugins/"; }

    int listener = -1;
    int port = 0;
    std::vector<int> fillers;
};
} // namespace

TEST (NewsRedirectRules, OnlySecureAddressesOrTheSameHostAndPort)
{
    const juce::String first ("http://127.0.0.1:8080/news/plugins/");

    // clang-format off
    const std::pair<const char*, const char*> cases[] {
        // where the Location leads, and what is followed ("" for nothing)
        { "https://news.example.org/a", "https://news.example.org/a" },
        { "/news/other", "http://127.0.0.1:8080/news/other" },
        { "again", "http://127.0.0.1:8080/news/plugins/again" },
        { "http://127.0.0.1:8080/moved", "http://127.0.0.1:8080/moved" },
        { "http://127.0.0.1:8081/news/plugins/", "" },
        { "http://127.0.0.2:8080/news/plugins/", "" },
        { "http://localhost:8080/news/plugins/", "" },
        { "//127.0.0.1:9999/x", "" },
        { "ftp://127.0.0.1:8080/news", "" },
        { "file:///etc/passwd", "" },
        { "https://user@news.example.org/", "" },
        { "", "" },
    };
    // clang-format on

    for (const auto& [location, expected] : cases)
        EXPECT_EQ (PluginNotifications::redirectTarget (first, first, location), juce::String (expected)) << location;

    // Secure to plain is not followed, even back to where the chain began.
    EXPECT_EQ (PluginNotifications::redirectTarget (first, "https://news.example.org/a", first), first);
    EXPECT_EQ (PluginNotifications::redirectTarget ("https://news.example.org/a", "https://news.example.org/a",
                                                    "http://news.example.org/a"),
               "");
}

TEST (NewsInputThreads, RedirectsElsewhereAreNotFollowedAndASelfRedirectStopsAfterFive)
{
    LoopbackHttpServer target (newerVersion);
    LoopbackHttpServer otherAddress (newerVersion, LoopbackHttpServer::Behaviour::reply, 0, 20000, 64, "127.0.0.2");
    ASSERT_TRUE (target.isListening());
    ASSERT_TRUE (otherAddress.isListening());

    const std::pair<const char*, juce::String> elsewhere[] {
        { "another port", target.address() },
        { "another loopback address", otherAddress.address() },
        { "ftp", "ftp://127.0.0.1:" + juce::String (target.port()) + "/news/plugins/" },
    };

    for (const auto& [name, location] : elsewhere)
    {
        NewsFiles files;
        LoopbackHttpServer redirecting (location.toStdString(), LoopbackHttpServer::Behaviour::redirect);
        files.useAddress (redirecting.address());

        PluginNotifications news (identityFor (redirecting.address()));
        news.startCheck();
        ASSERT_TRUE (news.waitForCheckToEnd (10000)) << name;

        EXPECT_EQ (redirecting.requestsRead(), 1) << name;
        EXPECT_EQ (news.getNumNotifications(), 0) << name;
        EXPECT_EQ (files.cache().getSize(), 0) << name << ": nothing is cached";
    }

    EXPECT_EQ (target.connections(), 0);
    EXPECT_EQ (otherAddress.connections(), 0);

    // To itself, as a plain service may: followed, five times and no more.
    NewsFiles files;
    LoopbackHttpServer loop ({}, LoopbackHttpServer::Behaviour::redirect);
    LoopbackHttpServer self ("/news/plugins/again", LoopbackHttpServer::Behaviour::redirect);
    files.useAddress (self.address());

    PluginNotifications news (identityFor (self.address()));
    news.startCheck();
    ASSERT_TRUE (news.waitForCheckToEnd (10000));
    EXPECT_EQ (self.requestsRead(), 1 + PluginNotifications::maximumRedirects);
    EXPECT_TRUE (juce::String (self.requests().back()).contains ("/news/plugins/again"));
}

TEST (NewsInputThreads, DeletionWhileTheConnectHangsTakesAboutASecondAtMost)
{
    HangingListener hanging;
    ASSERT_NE (hanging.port, 0);

    NewsFiles files;
    files.useAddress (hanging.address());

    auto news = std::make_unique<PluginNotifications> (identityFor (hanging.address()));
    news->startCheck();
    juce::Thread::sleep (300);
    ASSERT_TRUE (news->isCheckRunning()) << "the connect should still hang";

    const auto before = juce::Time::getMillisecondCounterHiRes();
    news.reset();
    const auto ms = juce::Time::getMillisecondCounterHiRes() - before;

    std::cout << "deletion while the connect hangs: " << juce::roundToInt (ms) << " ms\n";
    EXPECT_LT (ms, 1200.0); // the bound the destructor keeps, whatever the build

    // A new instance asks afresh rather than waiting for the one left behind.
    LoopbackHttpServer server (newerVersion);
    files.useAddress (server.address());
    PluginNotifications next (identityFor (server.address()));
    next.startCheck();
    ASSERT_TRUE (next.waitForCheckToEnd (10000));
    EXPECT_EQ (server.requestsRead(), 1);
    EXPECT_EQ (next.getNumNotifications(), 1);
}

TEST (NewsInputThreads, ACacheThatIsNoFileOrIsDatedAheadIsNeitherReadNorFresh)
{
    for (const auto kind : { Hostile::fifo, Hostile::linkToFifo, Hostile::folder, Hostile::oversized })
    {
        NewsFiles files;
        LoopbackHttpServer server (newerVersion);
        files.useAddress (server.address());
        ASSERT_TRUE (testsupport::plant (kind, files.cache()));
        const auto before = testsupport::fingerprintOf (files.cache());

        PluginNotifications news (identityFor (server.address()));

        EXPECT_TRUE (testsupport::endsWithin (3000, files.root.get(), [&] {
            news.startCheck();
            news.waitForCheckToEnd (10000);
        })) << nameOf (kind);

        // Read by a user who may not: the same, in a process of that user's.
        if (kind == Hostile::fifo)
        {
            const auto locked = files.cache().getSiblingFile ("Locked.mvn");
            ASSERT_TRUE (testsupport::plant (Hostile::unreadable, locked));
            ASSERT_TRUE (files.cache().deleteFile());
            ASSERT_TRUE (locked.moveFileTo (files.cache()));
            const auto lockedBefore = testsupport::fingerprintOf (files.cache());

            EXPECT_TRUE (testsupport::asUnprivilegedUser ([&] {
                PluginNotifications other (identityFor (server.address()));
                other.startCheck();
                return ! other.isCheckRunning() && other.getNumNotifications() == 0;
            })) << "an unreadable cache";

            EXPECT_EQ (testsupport::fingerprintOf (files.cache()), lockedBefore);
            ASSERT_TRUE (files.cache().deleteFile());
            ASSERT_TRUE (testsupport::plant (kind, files.cache()));
        }

        // What cannot be read is never replaced, so there is nothing to ask for.
        EXPECT_EQ (testsupport::fingerprintOf (files.cache()), before) << nameOf (kind);
        EXPECT_EQ (server.connections(), 0) << nameOf (kind);
        EXPECT_EQ (news.getNumNotifications(), 0) << nameOf (kind);
    }

    // A cache dated in the future is stale: nothing shows while the service is down.
    NewsFiles files;
    files.useAddress ("http://127.0.0.1:9/news/plugins/");
    ASSERT_TRUE (files.cache().getParentDirectory().createDirectory());
    ASSERT_TRUE (files.cache().replaceWithText (newerVersion));
    ASSERT_TRUE (files.cache().setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::days (30)));

    PluginNotifications news (identityFor ("http://127.0.0.1:9/news/plugins/"));
    news.startCheck();
    EXPECT_EQ (news.getNumNotifications(), 0);
    EXPECT_FALSE (news.hasNewNotifications());
    ASSERT_TRUE (news.waitForCheckToEnd (10000));
    EXPECT_EQ (news.getNumNotifications(), 0);
}
