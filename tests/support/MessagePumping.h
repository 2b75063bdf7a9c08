#pragma once

#include <functional>

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Runs the message loop for the given time. */
void pumpMessagesFor (int milliseconds);

/** Runs the message loop until every closure posted so far has run, failing the test when
    that takes more than ten seconds. */
void runPostedMessages();
