#include "MessagePumping.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace juce
{
    // The message loop's single step. JUCE keeps its own loop helpers for builds that allow
    // modal loops; this build does not, so the tests drive the loop with this call.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void pumpMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    pumpMessagesUntil ([end] { return juce::Time::getMillisecondCounter() >= end; }, milliseconds + 1000);
}

void runPostedMessages()
{
    // Posted closures run in the order they were posted, so once this one has run, so has
    // every one posted before it.
    auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    ASSERT_TRUE (pumpMessagesUntil ([reached] { return *reached; }, 10000));
}
