/*
 * Parses the command line into RenderOptions. One pass over the arguments sets the mode, the
 * option values and the positional file names, and stops at the first error. A second stage then
 * refuses options that mean nothing to the chosen mode. Numbers go through readValue, which checks
 * their range. Each entry of a rate list is read as if it were a lone --rate value. Arguments
 * shown in messages pass through printable, so control characters appear as escapes.
 */
#include "RenderOptions.h"

#include "state/NumberText.h"

#include <cmath>

namespace vorn::render
{
namespace
{
std::optional<double> parseNumber (const juce::String& text)
{
    return NumberText::whole (text);
}

/** An argument as a message may show it: on its one line. */
juce::String printable (const juce::String& argument)
{
    // Characters below 0x20 and DEL become \x followed by two hex digits: a newline shows as \x0a
    // and a tab as \x09. All other characters are kept.
    juce::String shown;
    for (auto c : argument)
        shown += c < 0x20 || c == 0x7f ? juce::String ("\\x") + juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 2) : juce::String::charToString (c);
    return shown;
}

/** Reads the value after an option and checks it against its range. */
std::variant<double, juce::String> readValue (const juce::StringArray& arguments, int& index,
                                              double minimum, double maximum, const juce::String& unit)
{
    // When a value is present, the index is advanced onto it even if the value is then refused.
    // When it is missing, the index stays on the option.
    const auto option = arguments[index];

    if (index + 1 >= arguments.size())
        return option + " needs a value";

    const auto text = arguments[++index];
    const auto number = parseNumber (text);

    if (! number)
        return option + " needs a number, not \"" + printable (text) + "\"";

    // Both bounds are inclusive.
    if (*number < minimum || *number > maximum)
        return option + " must be between " + juce::String (minimum) + " and " + juce::String (maximum)
             + unit + " (got " + printable (text) + ")";

    return *number;
}

/** --rate's value: one rate, or several separated by commas. */
std::optional<juce::String> takeRates (const juce::StringArray& arguments, int& index, std::vector<double>& rates)
{
    if (index + 1 >= arguments.size())
        return juce::String ("--rate needs a value");

    const auto list = arguments[++index];
    // Clearing first means a repeated --rate replaces the earlier list instead of adding to it.
    rates.clear();

    for (const auto& text : juce::StringArray::fromTokens (list, ",", ""))
    {
        // Each rate read as a lone value, so that its message names it.
        juce::StringArray single { "--rate", text };
        // Starting at 0 makes readValue read the token at position 1 as the option's value.
        auto at = 0;
        // Each rate must lie between 8000 and 384000 Hz, which is narrower than the range of input
        // rates accepted for rendering.
        auto value = readValue (single, at, 8000.0, 384000.0, " Hz");
        if (auto* message = std::get_if<juce::String> (&value))
            return *message;
        rates.push_back (std::get<double> (value));
    }

    // A bad token is reported before the count is checked. A list that yields no tokens, or more
    // than eight, is refused.
    if (rates.empty() || rates.size() > 8)
        return "--rate takes one to eight rates (got \"" + printable (list) + "\")";

    return std::nullopt;
}
} // namespace

juce::String RenderOptions::usage()
{
    return "Usage:\n"
           "  vorn-render INPUT OUTPUT [--skimming PERCENT] [--output DB] [--block N] [--bits 16|24|32]\n"
           "                         [--curve classic|analog]\n"
           "  vorn-render --plot FILE.png [--rate HZ[,HZ...]] [--skimming PERCENT] [--curve classic|analog]\n"
           "  vorn-render --response [--rate HZ] [--skimming PERCENT] [--curve classic|analog]\n"
           "  vorn-render --tail [--rate HZ] [--curve classic|analog]\n"
           "  vorn-render --screenshot FILE.png [--skimming PERCENT] [--output DB] [--slot A|B] [--clip] [--scale 1|2]\n"
           "                         [--zoom PERCENT] [--curve classic|analog]\n"
           "  vorn-render --help | --version\n"
           "\n"
           "Runs WAV, AIFF or FLAC files (mono or stereo) through the Vorn processor.\n"
           "  --skimming PERCENT  how much of the Vorn curve is applied, 0 to 100 (default 100)\n"
           "  --output DB         output level, -24 to 0 dB (default 0)\n"
           "  --block N           block size handed to the processor (default 512)\n"
           "  --bits 16|24|32     output bit depth; 32 is floating point (default: as the input)\n"
           "  --curve classic|analog  the curve's mode (default classic): Analog holds the\n"
           "                      analog curve at every sample rate\n"
           "  --plot FILE.png     draw the magnitude response as a picture\n"
           "  --response          print the magnitude response as CSV (Hz, dB)\n"
           "  --tail              print how long the curve rings after its input stops, as\n"
           "                      CSV (seconds, samples): the tail a host is told of\n"
           "  --rate HZ           sample rate for --plot, --response and --tail (default 48000);\n"
           "                      --plot takes several, separated by commas, and draws each\n"
           "  --screenshot FILE.png  draw the plug-in's window as a host shows it\n"
           "                      (Skimming and Output default to the plug-in's own 0 % and 0 dB)\n"
           "  --slot A|B          the active setting slot in the screenshot (default A)\n"
           "  --clip              the clip lamp lit in the screenshot\n"
           "  --scale 1|2         the screenshot's display scale (default 1)\n"
           "  --zoom PERCENT      the editor's zoom in the screenshot: 100, 125, 150, 175 or 200 (default 100)\n"
           "\n"
           "The filters run on the widest vector instructions the processor has; the\n"
           "environment variable VORN_KERNEL=sse2|avx2|avx512 picks another path (same output).\n"
           "Digital silence is written without running the filters, with the same output;\n"
           "VORN_REST=off runs every block in full.\n";
}

std::variant<RenderOptions, juce::String> RenderOptions::parse (const juce::StringArray& arguments)
{
    RenderOptions options;
    juce::StringArray positional;
    // Which options were given, to refuse those that mean nothing to the mode.
    bool sawOutput = false, sawBlockOrBits = false, sawScreenshotOnlyOption = false, sawRate = false, sawSkimming = false;

    // The index may also be advanced by the lambdas and branches below, so each option's value is
    // consumed and never read again as an argument.
    for (auto i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // This wraps readValue for one option: on success it passes the number to store, and on
        // failure it returns readValue's message.
        const auto take = [&] (double minimum, double maximum, const juce::String& unit, auto&& store) -> std::optional<juce::String>
        {
            auto value = readValue (arguments, i, minimum, maximum, unit);
            if (auto* message = std::get_if<juce::String> (&value))
                return *message;
            store (std::get<double> (value));
            return std::nullopt;
        };

        // The screenshot's options take one of a few words.
        const auto takeChoice = [&] (const juce::StringArray& choices, auto&& store) -> std::optional<juce::String>
        {
            // The option counts as seen even when its value is refused. A missing value reads as
            // an empty string and is reported as got "".
            sawScreenshotOnlyOption = true;
            const auto value = i + 1 < arguments.size() ? arguments[++i] : juce::String();
            if (! choices.contains (value))
                return argument + " must be " + choices.joinIntoString (" or ") + " (got \"" + printable (value) + "\")";
            store (value);
            return std::nullopt;
        };

        std::optional<juce::String> error;

        if (argument == "--help" || argument == "-h")
            options.mode = Mode::help;
        else if (argument == "--version")
            options.mode = Mode::version;
        else if (argument == "--response")
            options.mode = Mode::response;
        else if (argument == "--tail")
            options.mode = Mode::tail;
        else if (argument == "--plot" || argument == "--screenshot")
        {
            if (i + 1 >= arguments.size())
                return argument + " needs a file name";
            options.mode = argument == "--plot" ? Mode::plot : Mode::screenshot;
            // The path is resolved against the working directory. When --plot or --screenshot
            // appears again, the last one sets both the mode and the file.
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[++i]);
        }
        else if (argument == "--skimming")
            error = take (0.0, 100.0, " %", [&] (double v) { options.skimmingPercent = static_cast<float> (v); sawSkimming = true; });
        else if (argument == "--output")
            error = take (-24.0, 0.0, " dB", [&] (double v) { options.outputDb = static_cast<float> (v); sawOutput = true; });
        else if (argument == "--slot")
            error = takeChoice ({ "A", "B" }, [&] (const juce::String& v) { options.activeSlot = v == "B" ? 1 : 0; });
        else if (argument == "--clip")
        {
            sawScreenshotOnlyOption = true;
            options.clipped = true;
        }
        else if (argument == "--scale")
            error = takeChoice ({ "1", "2" }, [&] (const juce::String& v) { options.scale = v.getIntValue(); });
        else if (argument == "--zoom")
            error = takeChoice ({ "100", "125", "150", "175", "200" }, [&] (const juce::String& v) { options.zoomPercent = v.getIntValue(); });
        else if (argument == "--block")
        {
            error = take (1.0, 65536.0, " samples", [&] (double v) { options.blockSize = static_cast<int> (v); sawBlockOrBits = true; });
            // If a fractional value gets past the parse, it is truncated on storing (512.5 becomes
            // 512), and comparing the stored value with the text's value catches it.
            if (! error && options.blockSize != arguments[i].getDoubleValue())
                error = "--block needs a whole number of samples (got " + printable (arguments[i]) + ")";
        }
        else if (argument == "--bits")
        {
            error = take (16.0, 32.0, "", [&] (double v) { options.bits = static_cast<int> (v); sawBlockOrBits = true; });
            // The range admits any value from 16 to 32, so a second check keeps only 16, 24 and
            // 32: 20 is in range but refused.
            if (! error && (*options.bits != arguments[i].getDoubleValue() || (*options.bits != 16 && *options.bits != 24 && *options.bits != 32)))
                error = "--bits must be 16, 24 or 32 (got " + printable (arguments[i]) + ")";
        }
        else if (argument == "--rate")
            error = takeRates (arguments, i, options.rates);
        else if (argument == "--curve")
        {
            const auto value = i + 1 < arguments.size() ? arguments[++i] : juce::String();
            if (value != "classic" && value != "analog")
                error = "--curve must be classic or analog (got \"" + printable (value) + "\")";
            // This assignment also runs when the value was refused, but the error returns before
            // the options are used.
            options.curveMode = value == "analog" ? CurveMode::analog : CurveMode::classic;
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
            return "unknown option " + printable (argument) + " (see --help)";
        else
            positional.add (argument);

        if (error)
            return *error;

        // sawRate is set only after the rates were taken without error.
        if (argument == "--rate")
            sawRate = true;
    }

    // The rate is the first entry of the list. When --rate is given, takeRates never leaves the
    // list empty.
    options.rate = options.rates.front();

    // Help and version skip all the checks that follow.
    if (options.mode == Mode::help || options.mode == Mode::version)
        return options;

    if (options.mode == Mode::screenshot)
    {
        if (! positional.isEmpty() || sawRate || sawBlockOrBits)
            return juce::String ("--screenshot takes only --skimming, --output, --slot, --clip, --scale, --zoom and --curve (see --help)");
        // The screenshot defaults to Skimming at 0 % unless --skimming was given, as the usage
        // text states.
        if (! sawSkimming)
            options.skimmingPercent = 0.0f;
        return options;
    }

    // Past this point the mode is not a screenshot, so the screenshot-only options are refused.
    if (sawScreenshotOnlyOption)
        return juce::String ("--slot, --clip, --scale and --zoom belong to --screenshot (see --help)");

    if (options.mode == Mode::tail)
    {
        // --tail accepts only a single rate and the curve.
        if (! positional.isEmpty() || sawOutput || sawBlockOrBits || sawSkimming || options.rates.size() > 1)
            return juce::String ("--tail takes only one --rate and --curve (see --help)");
        return options;
    }

    if (options.mode != Mode::render)
    {
        if (! positional.isEmpty() || sawOutput || sawBlockOrBits)
            return juce::String ("--plot and --response take only --rate, --skimming and --curve (see --help)");
        if (options.mode == Mode::response && options.rates.size() > 1)
            return juce::String ("--response takes one rate; --plot draws several (see --help)");
        return options;
    }

    // Rendering needs exactly two positional arguments, and both are resolved against the working
    // directory.
    if (positional.size() != 2)
        return juce::String ("expected an INPUT and an OUTPUT file (see --help)");

    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);
    return options;
}
} // namespace vorn::render
