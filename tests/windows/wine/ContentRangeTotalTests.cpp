#include "cloud/RangedDownload.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The download reads the file size after the "/" of a Content-Range answer as the C runtime's
// _atoi64 does. On Windows that function is the C runtime's own: the totals must agree.
TEST (ContentRangeTotal, MatchesTheCRuntimesAtoi64)
{
    const char* const texts[] = {
        "1048576", "150000", "0", "*", "", "97 ", "  42abc", "\t\n 12", "+7", "-3", "- 5", "abc",
        "9223372036854775807", "9223372036854775808", "-9223372036854775808",
        "99999999999999999999", "-99999999999999999999", "18446744073709551617"
    };

    for (const auto* text : texts)
        EXPECT_EQ (parseLeadingInt64 (text), _atoi64 (text)) << "\"" << text << "\"";
}
