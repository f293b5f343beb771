#pragma once

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{

/** A small HTTP server on 127.0.0.1 (a port the system picks) that answers
    every request with one scripted reply, for the tests of the news service.

    Bounded: it serves at most maximumConnections (each on a thread of its
    own), never waits on a socket longer than a poll slice, and stops by itself
    when its lifetime is over (or when it is destroyed). It counts the connections
    it accepted and keeps the requests it read.
*/
class LoopbackHttpServer
{
public:
    // clang-format off
    enum class Behaviour
    {
        reply,   // a 200 answer with the body and its length
        stall,   // reads the request, then says nothing until it stops
        endless, // a 200 answer that claims 256 MiB and keeps sending them
        redirect // a 302 answer whose Location is the body
    };
    // clang-format on

    /** replyDelayMs: how long it waits after a request before it answers. */
    /** hostAddress: the loopback address to listen on (any of 127.0.0.0/8). */
    explicit LoopbackHttpServer (std::string replyBody, Behaviour behaviourToUse = Behaviour::reply,
                                 int replyDelayMs = 0, int lifetimeMs = 20000, int maximumConnectionsToServe = 64,
                                 const char* hostAddress = "127.0.0.1")
        : host (hostAddress),
          body (std::move (replyBody)),
          behaviour (behaviourToUse),
          replyDelay (replyDelayMs),
          deadline (std::chrono::steady_clock::now() + std::chrono::milliseconds (lifetimeMs)),
          maximumConnections (maximumConnectionsToServe)
    {
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = 0;

        if (::inet_pton (AF_INET, host.c_str(), &addr.sin_addr) != 1 || (ntohl (addr.sin_addr.s_addr) >> 24) != 127)
            addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        socklen_t length = sizeof (addr);

        if (listener < 0
            || ::bind (listener, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) != 0
            || ::listen (listener, 64) != 0
            || ::getsockname (listener, reinterpret_cast<sockaddr*> (&addr), &length) != 0)
        {
            closeSocket (listener);
            return;
        }

        boundPort = ntohs (addr.sin_port);
        thread = std::thread ([this] { serve(); });
    }

    ~LoopbackHttpServer()
    {
        stopping = true;

        if (thread.joinable())
            thread.join();

        closeSocket (listener);
    }

    bool isListening() const noexcept { return boundPort != 0; }
    int port() const noexcept { return boundPort; }
    juce::String address() const { return "http://" + juce::String (host) + ":" + juce::String (boundPort) + "/news/plugins/"; }

    /** Connections accepted so far. */
    int connections() const noexcept { return accepted.load(); }

    /** Bytes sent so far, headers included. */
    size_t bytesSent() const noexcept { return bodyBytesSent.load(); }

    /** Requests read whole (headers and body) so far. */
    int requestsRead() const noexcept { return numRequests.load(); }

    std::vector<std::string> requests() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return received;
    }

    /** Waits until the count has reached n, or the time-out has passed. */
    static bool waitFor (const std::atomic<int>& count, int n, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (count.load() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));

        return count.load() >= n;
    }

    bool waitForRequests (int n, int timeoutMs) const { return waitFor (numRequests, n, timeoutMs); }

private:
    static void closeSocket (int& fd)
    {
        if (fd >= 0)
            ::close (fd);

        fd = -1;
    }

    bool shouldStop() const { return stopping.load() || std::chrono::steady_clock::now() >= deadline; }

    // Waits one slice for the socket; false when the server is to stop.
    bool waitForSocket (int fd, short events, short& revents) const
    {
        for (;;)
        {
            if (shouldStop())
                return false;

            pollfd p { fd, events, 0 };

            if (::poll (&p, 1, 20) > 0)
            {
                revents = p.revents;
                return true;
            }
        }
    }

    void serve()
    {
        std::vector<std::thread> handlers;

        while (accepted.load() < maximumConnections)
        {
            short revents = 0;

            if (! waitForSocket (listener, POLLIN, revents))
                break;

            int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

            if (connection < 0)
                continue;

            // Counted at once; each answered on a thread of its own, so that a
            // slow or stalled answer holds up no other connection.
            ++accepted;
            handlers.emplace_back ([this, connection] {
                handle (connection);
                ::close (connection);
            });
        }

        for (auto& h : handlers)
            h.join();
    }

    void handle (int connection)
    {
        std::string request;

        if (! readRequest (connection, request))
            return;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            received.push_back (request);
        }

        ++numRequests;

        if (behaviour == Behaviour::stall)
        {
            short revents = 0;

            // Holds the connection until the client gives up or the server stops.
            while (waitForSocket (connection, POLLIN, revents))
            {
                char scratch[256];

                if (::recv (connection, scratch, sizeof (scratch), 0) <= 0)
                    return;
            }

            return;
        }

        const auto replyAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (replyDelay);

        while (std::chrono::steady_clock::now() < replyAt)
            if (shouldStop())
                return;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (5));

        if (behaviour == Behaviour::redirect)
        {
            const std::string moved = "HTTP/1.1 302 Found\r\nServer: loopback\r\nLocation: " + body
                                      + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            sendAll (connection, moved.data(), moved.size());
            return;
        }

        const size_t claimed = behaviour == Behaviour::endless ? size_t (256) << 20 : body.size();
        const std::string header = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: "
                                   + std::to_string (claimed) + "\r\nConnection: close\r\n\r\n";

        if (! sendAll (connection, header.data(), header.size()))
            return;

        if (behaviour == Behaviour::reply)
        {
            sendAll (connection, body.data(), body.size());
            return;
        }

        const std::string chunk (4096, 'x');

        for (size_t sent = 0; sent < claimed; sent += chunk.size())
            if (! sendAll (connection, chunk.data(), chunk.size()))
                return;
    }

    bool readRequest (int connection, std::string& request)
    {
        size_t expected = std::string::npos;

        while (request.size() < 65536)
        {
            short revents = 0;

            if (! waitForSocket (connection, POLLIN, revents))
                return false;

            char buffer[4096];
            const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

            if (n <= 0)
                return false;

            request.append (buffer, static_cast<size_t> (n));

            const auto headerEnd = request.find ("\r\n\r\n");

            if (headerEnd == std::string::npos)
                continue;

            if (expected == std::string::npos)
            {
                size_t contentLength = 0;
                const auto lower = juce::String (request.substr (0, headerEnd)).toLowerCase();
                const auto at = lower.indexOf ("content-length:");

                if (at >= 0)
                    contentLength = static_cast<size_t> (lower.substring (at + 15).trimStart().getLargeIntValue());

                expected = headerEnd + 4 + contentLength;
            }

            if (request.size() >= expected)
                return true;
        }

        return false;
    }

    bool sendAll (int connection, const char* data, size_t size)
    {
        while (size > 0)
        {
            short revents = 0;

            if (! waitForSocket (connection, POLLOUT, revents) || (revents & (POLLERR | POLLHUP)) != 0)
                return false;

            const auto n = ::send (connection, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);

            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;

            if (n <= 0)
                return false;

            data += n;
            size -= static_cast<size_t> (n);
            bodyBytesSent += static_cast<size_t> (n);
        }

        return true;
    }

    const std::string host;
    const std::string body;
    const Behaviour behaviour;
    const int replyDelay;
    const std::chrono::steady_clock::time_point deadline;
    const int maximumConnections;

    int listener = -1;
    int boundPort = 0;
    std::thread thread;
    std::atomic<bool> stopping { false };
    std::atomic<int> accepted { 0 };
    std::atomic<int> numRequests { 0 };
    std::atomic<size_t> bodyBytesSent { 0 };
    mutable std::mutex mutex;
    std::vector<std::string> received; // under mutex
};

} // namespace testsupport
