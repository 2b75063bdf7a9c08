#pragma once

namespace httplib { struct Request; }

namespace standin
{

/** Shuts down, in both directions, the socket on which the server received this request, so
    that the client gets no answer at all. The HTTP library hands its handlers no socket, so
    the socket is found by its two port numbers among the process's open descriptors.
    Returns false when no such socket was found. */
bool shutDownConnection (const httplib::Request& request);

} // namespace standin
