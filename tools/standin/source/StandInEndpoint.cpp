#include "standin/StandInEndpoint.h"

const char* getEndpointName (StandInEndpoint endpoint)
{
    switch (endpoint)
    {
        case StandInEndpoint::upload:   return "upload";
        case StandInEndpoint::submit:   return "submit";
        case StandInEndpoint::poll:     return "poll";
        case StandInEndpoint::download: return "download";
    }

    return "";
}
