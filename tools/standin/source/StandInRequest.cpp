/*
 * Looks up logged request headers by name through headerNamesMatch. getHeader returns the first
 * match's value, or an empty string when none matches.
 */
#include "standin/StandInRequest.h"

#include "HeaderNames.h"

using namespace standin;

std::string StandInRequest::getHeader (const std::string& name) const
{
    for (const auto& [headerName, value] : headers)
        if (headerNamesMatch (headerName, name))
            return value;

    return {};
}

bool StandInRequest::hasHeader (const std::string& name) const
{
    return std::any_of (headers.begin(), headers.end(), [&] (const auto& header)
    {
        return headerNamesMatch (header.first, name);
    });
}
