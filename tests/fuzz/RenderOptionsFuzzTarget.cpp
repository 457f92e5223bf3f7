// vorn-render's command line: the input's bytes, split at zero bytes, are
// the arguments. Either a one-line message comes back, or options that are
// all within what the tool can do.
#include "FuzzTarget.h"
#include "render/RenderOptions.h"

#include <cmath>

using namespace vorn::render;

namespace
{
using namespace vorn::fuzz;

// Splits the bytes at each zero byte. For example, "a\0\0b" gives "a", "" and "b": an empty
// argument between two zeros is kept. A single trailing zero adds no empty last argument, and
// empty input gives no arguments. A piece that textOf cannot turn into text becomes "?".
juce::StringArray argumentsIn (const std::uint8_t* data, std::size_t size)
{
    juce::StringArray arguments;
    const auto* text = reinterpret_cast<const char*> (data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i)
        if (i == size || text[i] == 0)
        {
            // i > start keeps a non-empty piece. i < size keeps an empty piece only when a zero
            // byte ends it, never at the end of the input.
            if (i > start || i < size)
                arguments.add (textOf (text + start, i - start).value_or ("?"));
            // start may become size + 1 after the last step, but the loop ends there, so it is
            // never read.
            start = i + 1;
        }
    return arguments;
}

void expectSound (const RenderOptions& options)
{
    // Skimming is a percentage here (0 to 100), not the 0 to 1 fraction the processor stores.
    VORN_FUZZ_EXPECT (std::isfinite (options.skimmingPercent) && options.skimmingPercent >= 0.0f && options.skimmingPercent <= 100.0f);
    VORN_FUZZ_EXPECT (std::isfinite (options.outputDb) && options.outputDb >= -24.0f && options.outputDb <= 0.0f);
    VORN_FUZZ_EXPECT (options.blockSize >= 1 && options.blockSize <= 65536);
    VORN_FUZZ_EXPECT (! options.bits || *options.bits == 16 || *options.bits == 24 || *options.bits == 32);
    VORN_FUZZ_EXPECT (std::isfinite (options.rate) && options.rate >= 8000.0 && options.rate <= 384000.0);
    // rate must equal the first of rates. The list is never empty and holds at most 8 entries.
    VORN_FUZZ_EXPECT (! options.rates.empty() && options.rates.size() <= 8 && options.rates.front() == options.rate);
    for (const auto rate : options.rates)
        VORN_FUZZ_EXPECT (std::isfinite (rate) && rate >= 8000.0 && rate <= 384000.0);
    // The response and tail modes accept exactly one rate.
    VORN_FUZZ_EXPECT ((options.mode != RenderOptions::Mode::response && options.mode != RenderOptions::Mode::tail) || options.rates.size() == 1);
    VORN_FUZZ_EXPECT (options.curveMode == vorn::CurveMode::classic || options.curveMode == vorn::CurveMode::analog);
    VORN_FUZZ_EXPECT (options.activeSlot == 0 || options.activeSlot == 1);
    VORN_FUZZ_EXPECT (options.scale == 1 || options.scale == 2);
    VORN_FUZZ_EXPECT (options.zoomPercent == 100 || options.zoomPercent == 125 || options.zoomPercent == 150
                      || options.zoomPercent == 175 || options.zoomPercent == 200);

    using Mode = RenderOptions::Mode;
    // Every mode that writes a file needs an output, and render also needs an input.
    if (options.mode == Mode::render || options.mode == Mode::plot || options.mode == Mode::screenshot)
        VORN_FUZZ_EXPECT (options.output != juce::File());
    if (options.mode == Mode::render)
        VORN_FUZZ_EXPECT (options.input != juce::File());
}

void run (const std::uint8_t* data, std::size_t size)
{
    const auto parsed = RenderOptions::parse (argumentsIn (data, size));

    // parse gives either a message string, for an error or for --help and --version, or the
    // options.
    if (const auto* message = std::get_if<juce::String> (&parsed))
    {
        VORN_FUZZ_EXPECT (message->isNotEmpty());
        VORN_FUZZ_EXPECT (! message->containsAnyOf ("\r\n")); // the error is one line
        return;
    }
    expectSound (std::get<RenderOptions> (parsed));
}

// The inverse of argumentsIn: zero bytes go only between arguments, never after the last, so each
// seed splits back into exactly the arguments listed.
Seed commandLine (const char* name, std::initializer_list<const char*> arguments)
{
    juce::MemoryOutputStream bytes;
    auto first = true;
    for (const auto* argument : arguments)
    {
        if (! first)
            bytes.writeByte (0);
        bytes << argument;
        first = false;
    }
    return { name, bytes.getMemoryBlock() };
}

std::vector<Seed> seeds()
{
    // One seed per mode, plus --help and --version, so the fuzzer starts from every branch of the
    // parser.
    return {
        commandLine ("render", { "in.wav", "out.flac", "--skimming", "37", "--output", "-6.5", "--block", "256", "--bits", "24" }),
        commandLine ("plot", { "--plot", "curve.png", "--rate", "44100", "--skimming", "50" }),
        commandLine ("plot_rates", { "--plot", "rates.png", "--rate", "44100,48000,96000", "--curve", "analog" }),
        commandLine ("response", { "--response", "--rate", "96000" }),
        commandLine ("screenshot", { "--screenshot", "panel.png", "--slot", "B", "--clip", "--scale", "2", "--zoom", "150", "--output", "-3" }),
        commandLine ("help", { "--help" }),
        commandLine ("version", { "--version" }),
    };
}

// FuzzerEntry picks this target by the name it is registered under.
[[maybe_unused]] const bool registered = addTarget ({ "render_options", run, seeds });
} // namespace
