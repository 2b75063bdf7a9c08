#include "standin/StandInAnswer.h"

StandInAnswer StandInAnswer::normal()
{
    // Returns a default-constructed answer, with whatever kind and status the header gives its
    // members.
    return {};
}

StandInAnswer StandInAnswer::fixed (int status, std::string body)
{
    StandInAnswer answer;
    answer.kind = Kind::fixed;
    answer.status = status;
    answer.body = std::move (body);
    return answer;
}

StandInAnswer StandInAnswer::wholeFile (int status)
{
    StandInAnswer answer;
    answer.kind = Kind::wholeFile;
    answer.status = status;
    return answer;
}

StandInAnswer StandInAnswer::range()
{
    StandInAnswer answer;
    answer.kind = Kind::range;
    // Range answers always start as 206; the service still turns an unsatisfiable Range into 416.
    answer.status = 206;
    return answer;
}

StandInAnswer StandInAnswer::drop()
{
    StandInAnswer answer;
    answer.kind = Kind::drop;
    // Status 0 matches what the service logs for a dropped connection.
    answer.status = 0;
    return answer;
}

StandInAnswer StandInAnswer::withHeader (std::string name, std::string value) const
{
    auto copy = *this;
    // Additions pile up. The service drops any earlier header of the same name before adding each
    // one, so for a name added twice the last value wins.
    copy.addedHeaders.emplace_back (std::move (name), std::move (value));
    return copy;
}

StandInAnswer StandInAnswer::withoutHeader (std::string name) const
{
    auto copy = *this;
    copy.removedHeaders.push_back (std::move (name));
    return copy;
}

StandInAnswer StandInAnswer::withDelay (std::chrono::milliseconds newDelay) const
{
    auto copy = *this;
    copy.delay = newDelay;
    return copy;
}

StandInAnswer StandInAnswer::withBodyLength (std::size_t numBytes) const
{
    auto copy = *this;
    copy.bodyLength = numBytes;
    return copy;
}

StandInAnswer StandInAnswer::withTotal (std::string newTotalText) const
{
    auto copy = *this;
    copy.totalText = std::move (newTotalText);
    return copy;
}

StandInAnswer StandInAnswer::cutAfter (std::size_t numBytesSent, std::chrono::milliseconds pauseBeforeClosing) const
{
    auto copy = *this;
    // The service cuts only when this count is below the body's size; otherwise the whole body
    // goes out.
    copy.bytesBeforeCut = numBytesSent;
    copy.pauseBeforeCut = pauseBeforeClosing;
    return copy;
}

StandInAnswer StandInAnswer::withEndlessTail (std::string filler, std::chrono::milliseconds duration) const
{
    auto copy = *this;
    copy.endlessFiller = std::move (filler);
    copy.endlessDuration = duration;
    return copy;
}
