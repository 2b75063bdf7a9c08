#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace standin
{

/** HTTP header names are compared without regard to case. */
inline bool headerNamesMatch (const std::string& a, const std::string& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (unsigned char x, unsigned char y)
    {
        return std::tolower (x) == std::tolower (y);
    });
}

} // namespace standin
