/*
 * Parses the command line into RenderOptions and runs the one mode they name: rendering an audio
 * file through FileRenderer, drawing a response plot or editor screenshot to PNG, printing a
 * measured response or the processor's tail as CSV, or printing help or the version. SIGINT and
 * SIGTERM only set a flag, and the progress callback handed to the render returns false once it is
 * set. PNG output is written to a hidden temporary file, checked against a WriteWatch record, and
 * only then renamed over the target. The exit code is 0 on success, 1 when a render or write
 * fails, and 2 on bad arguments or a file name not ending in .png.
 */
#include "render/EditorScreenshot.h"
#include "render/FileRenderer.h"
#include "render/ResponsePlot.h"
#include "render/WriteWatch.h"
#include "processor/VornAudioProcessor.h"
#include "curve/kernel/SectionPipeline.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace vorn;
using namespace vorn::render;

namespace
{
// Atomic because the signal handler writes it while the rest of the program reads it.
std::atomic<bool> interrupted { false };

void requestStop (int) { interrupted = true; }

void printError (const juce::String& message)
{
    std::fprintf (stderr, "vorn-render: %s\n", message.toRawUTF8());
}

bool showProgress (double proportion)
{
    constexpr int barWidth = 40;
    // Truncates toward zero, so 0.5 fills 20 of the 40 cells and shows 50%, while 0.999 fills 39
    // and shows 99%.
    const auto filled = static_cast<int> (proportion * barWidth);
    std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString (" ", barWidth - filled).toRawUTF8(), static_cast<int> (proportion * 100.0));
    // False once a stop signal has arrived, as the value the render's progress callback returns.
    return ! interrupted;
}

int renderFile (const RenderOptions& options)
{
    // The bar is drawn only when stderr is a terminal, so a piped or logged stderr gets no
    // carriage-return redraws. The callback still reports the stop flag either way.
    const auto onTerminal = isatty (fileno (stderr)) != 0;
    const auto result = FileRenderer::render (options, [onTerminal] (double p) { return onTerminal ? showProgress (p) : ! interrupted; });

    // Sixty spaces cover the whole bar line, which is 47 characters: the brackets, 40 cells, a
    // space and a three-digit percentage.
    if (onTerminal)
        std::fprintf (stderr, "\r%60s\r", "");

    // The render's result holds either an error message or a Summary.
    if (const auto* message = std::get_if<juce::String> (&result))
    {
        printError (*message);
        return 1;
    }

    const auto& summary = std::get<FileRenderer::Summary> (result);
    if (summary.lengthFromFileSize)
        std::fprintf (stderr, "vorn-render: note: %s does not say how long its audio is (a file written as a stream); "
                              "its %lld frames were counted from the file's size\n",
                      options.input.getFileName().toRawUTF8(), static_cast<long long> (summary.frames));
    // Guarded against zero elapsed time. For example, 60 s of audio rendered in 2 s prints 30.0x
    // realtime.
    const auto speed = summary.elapsedSeconds > 0.0 ? summary.audioSeconds / summary.elapsedSeconds : 0.0;
    // A silent output has a peak of 0, which prints as -120.0 dBFS because of the -120 floor
    // passed to gainToDecibels.
    auto line = options.output.getFileName() + ": " + juce::String (summary.audioSeconds, 2) + " s of audio in "
              + juce::String (summary.elapsedSeconds, 2) + " s (" + juce::String (speed, 1) + "x realtime), peak "
              + juce::String (juce::Decibels::gainToDecibels (summary.peak, -120.0f), 1) + " dBFS";

    if (summary.clipped)
        line << "; warning: the output peaked at or above 0.99 of full scale (clip)";

    std::printf ("%s\n", line.toRawUTF8());
    return 0;
}

bool namesPng (const juce::File& target, const juce::String& what)
{
    if (target.hasFileExtension ("png"))
        return true;

    printError ("the " + what + " is a PNG picture: give a file name ending in .png");
    return false;
}

/** Writes a PNG beside the target under a hidden name and renames it at the
    end, so a failure never leaves a partial picture or harms an old one.
    Every byte is seen onto the disk, as for rendered audio. */
bool writePng (const juce::Image& image, const juce::File& target, const juce::String& what)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    WriteWatch::Record written;
    auto ok = false;
    if (auto file = temporary.getFile().createOutputStream (0))
    {
        {
            WriteWatch watch (*file, written);
            ok = juce::PNGImageFormat().writeImageToStream (image, watch);
            watch.flush();
        }
        // Success needs three things: the PNG encoder succeeded, the watch saw no failed write,
        // and the stream reports no error.
        ok = ok && ! written.failed && file->getStatus().wasOk();
    }

    // The size on disk must equal the bytes the watch counted before the rename replaces the
    // target. On any failure the TemporaryFile's destructor removes the hidden file, leaving an
    // old target as it was.
    if (! ok || temporary.getFile().getSize() != written.size || ! temporary.overwriteTargetFileWithTemporary())
    {
        printError ("cannot write the " + what + " to " + target.getFullPathName());
        return false;
    }

    std::printf ("%s: %s, %d x %d\n", target.getFullPathName().toRawUTF8(), what.toRawUTF8(), image.getWidth(), image.getHeight());
    return true;
}

int plot (const RenderOptions& options)
{
    if (! namesPng (options.output, "plot"))
        return 2;

    std::vector<ResponsePlot::Measured> responses;
    // One measured response per requested sample rate, all drawn on the same plot.
    for (const auto rate : options.rates)
        responses.push_back ({ rate, ResponseMeasurement::measure (rate, options.skimmingPercent, options.curveMode) });

    const auto image = ResponsePlot::draw (responses, options.skimmingPercent, options.curveMode);
    return writePng (image, options.output, "response plot") ? 0 : 1;
}

int screenshot (const RenderOptions& options)
{
    if (! namesPng (options.output, "screenshot"))
        return 2;

    const auto image = EditorScreenshot::take ({ options.skimmingPercent, options.outputDb, options.activeSlot,
                                                 options.clipped, options.scale, options.zoomPercent, options.curveMode });
    return writePng (image, options.output, "screenshot") ? 0 : 1;
}

int response (const RenderOptions& options)
{
    std::printf ("frequency_hz,db\n");
    for (const auto& point : ResponseMeasurement::measure (options.rate, options.skimmingPercent, options.curveMode))
        std::printf ("%.2f,%.3f\n", point.frequency, point.blendedDb);
    return 0;
}

int tail (const RenderOptions& options)
{
    VornAudioProcessor processor;
    processor.setCurveMode (options.curveMode);
    // The tail is read only after preparing at the requested rate, with 512 as the block size.
    processor.prepareToPlay (options.rate, 512);
    const auto seconds = processor.getTailLengthSeconds();
    // Samples are the seconds times the rate, rounded. For example, 0.5 s at 48000 Hz gives 24000.
    std::printf ("tail_seconds,tail_samples\n%.6f,%lld\n", seconds, static_cast<long long> (std::llround (seconds * options.rate)));
    return 0;
}

void printHelp()
{
    const auto path = SectionPipeline::chosenPath();
    std::printf ("%s\nSection kernel on this processor: %s (%s)\n", RenderOptions::usage().toRawUTF8(), SectionPipeline::nameOf (path), SectionPipeline::describe (path));
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    for (auto i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = RenderOptions::parse (arguments);
    if (const auto* message = std::get_if<juce::String> (&parsed))
    {
        printError (*message);
        return 2;
    }

    const auto& options = std::get<RenderOptions> (parsed);
    // The handlers are installed only after the arguments parse, so bad arguments exit before
    // them.
    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);
#ifdef SIGXFSZ
    // Past a file-size limit a write fails, which the render reports,
    // instead of the signal ending the program with a partial file.
    std::signal (SIGXFSZ, SIG_IGN);
#endif

    switch (options.mode)
    {
        case RenderOptions::Mode::help:     printHelp(); return 0;
        case RenderOptions::Mode::version:  std::printf ("vorn-render %s\n", VORN_VERSION_STRING); return 0;
        case RenderOptions::Mode::plot:     return plot (options);
        case RenderOptions::Mode::screenshot: return screenshot (options);
        case RenderOptions::Mode::response: return response (options);
        case RenderOptions::Mode::tail: return tail (options);
        case RenderOptions::Mode::render:   return renderFile (options);
    }

    return 0;
}
