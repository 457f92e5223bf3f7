#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorn::fuzz
{
/** A starting input for a target, written to its corpus. */
struct Seed
{
    juce::String name;
    juce::MemoryBlock bytes;
};

/** One place where outside bytes enter: a function that feeds it one input
    and checks what must hold afterwards, and the real inputs to start from. */
struct Target
{
    const char* name;
    void (*run) (const std::uint8_t* data, std::size_t size);
    std::vector<Seed> (*seeds)();
    /** What the target sets up once, before its first input (a plug-in it
        loads, say), or nullptr: the fuzzer counts what is allocated during
        an input as that input's. */
    void (*prepare)() = nullptr;
    /** What undoes prepare (unloads the plug-in), or nullptr: a replay calls
        it before the framework shuts down; a fuzzer never does. */
    void (*release)() = nullptr;
};

/** The bytes as text, when they are valid UTF-8: text that reaches Vorn from
    a host or a user has been decoded already, and the framework's strings
    must not be made from anything else. */
std::optional<juce::String> textOf (const void* data, std::size_t size);

/** Every target linked into this program. */
std::vector<Target>& targets();

/** Adds a target to targets(); call from a static initialiser. */
bool addTarget (const Target& target);

/** Reports an input that broke what must hold: a fuzzer stops and keeps the
    input, a replay fails its test. Defined by the program that runs the
    targets. */
void reportBroken (const char* condition, const char* file, int line);
} // namespace vorn::fuzz

#define VORN_FUZZ_EXPECT(condition)                                        \
    do                                                                     \
    {                                                                      \
        if (! (condition))                                                 \
            ::vorn::fuzz::reportBroken (#condition, __FILE__, __LINE__);   \
    } while (false)
