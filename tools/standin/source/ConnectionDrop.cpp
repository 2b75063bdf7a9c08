#include "ConnectionDrop.h"

#include <httplib.h>

#include <algorithm>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin
{

namespace
{
    int getPort (const sockaddr_storage& address)
    {
        if (address.ss_family == AF_INET)
            return ntohs (reinterpret_cast<const sockaddr_in&> (address).sin_port);

        if (address.ss_family == AF_INET6)
            return ntohs (reinterpret_cast<const sockaddr_in6&> (address).sin6_port);

        return -1;
    }

    bool hasPorts (int descriptor, int localPort, int remotePort)
    {
        sockaddr_storage local {}, remote {};
        auto localSize = static_cast<socklen_t> (sizeof (local));
        auto remoteSize = static_cast<socklen_t> (sizeof (remote));

        return getsockname (descriptor, reinterpret_cast<sockaddr*> (&local), &localSize) == 0
            && getPort (local) == localPort
            && getpeername (descriptor, reinterpret_cast<sockaddr*> (&remote), &remoteSize) == 0
            && getPort (remote) == remotePort;
    }
}

bool shutDownConnection (const httplib::Request& request)
{
    // Descriptors are handed out lowest first, so the connection's socket sits well below
    // this even when the process may open far more.
    const auto openMax = sysconf (_SC_OPEN_MAX);
    const auto descriptorLimit = static_cast<int> (openMax > 0 ? std::min (openMax, 65536L) : 1024L);

    // The server's socket is the one whose own port is the request's local port and whose
    // peer is the client's port; a client in this same process has them the other way round.
    for (int descriptor = 0; descriptor < descriptorLimit; ++descriptor)
        if (hasPorts (descriptor, request.local_port, request.remote_port))
            return shutdown (descriptor, SHUT_RDWR) == 0;

    return false;
}

} // namespace standin
