#include "standin/StandInEndpoint.h"

const char* getStandInEndpointName (StandInEndpoint endpoint)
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
