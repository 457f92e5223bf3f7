#pragma once

#include <juce_events/juce_events.h>

// The framework's own step of its message loop: one message or event from
// the system's queue, or nothing if none is waiting. The tests have no
// running loop (and modal loops are off), so they deliver what the framework
// posts to itself (a text editor's focus loss, for one) with this.
namespace juce
{
#if JUCE_MAJOR_VERSION >= 8
namespace detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
using detail::dispatchNextMessageOnSystemQueue;
#else
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
#endif
} // namespace juce

/** Delivers every message waiting on the message thread's queue. */
inline void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
