#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Waiting for what the message loop delivers: for the thing itself, never for a span of time,
// because a busy machine delivers late. The failsafe lies far beyond any load: only a broken run
// reaches it, and that run then fails with a message instead of hanging until ctest stops it.
constexpr int kMessageLoopFailsafeMs = 60000;

// Lets the message loop run until the condition holds.
inline ::testing::AssertionResult pumpUntil (const std::function<bool()>& condition)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() - start > static_cast<juce::uint32> (kMessageLoopFailsafeMs))
            return ::testing::AssertionFailure()
                   << "still not so after " << kMessageLoopFailsafeMs / 1000 << " s of letting messages arrive";
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return ::testing::AssertionSuccess();
}

// Lets every message queued so far arrive: a marker posted now arrives after all of them.
inline ::testing::AssertionResult deliverQueuedMessages()
{
    const auto arrived = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([arrived] { *arrived = true; });
    return pumpUntil ([arrived] { return *arrived; });
}
