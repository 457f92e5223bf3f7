#pragma once

#include <juce_graphics/juce_graphics.h>

#include "ScreenGrab.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <thread>

/** The panel as vorn-render draws it off-screen at each zoom step, and the
    comparison of a window read off the screen with it. The window may hold
    a frame around the panel (a title bar above it, a border around it); the
    panel sits at its bottom, centred. */
class ZoomPicture
{
public:
    struct Outcome
    {
        bool matched = false;
        juce::String problem;
        double millisecondsAfterResize = 0.0;
        juce::File grabbed;

        juce::String describe() const { return problem + " (the window as read: " + grabbed.getFullPathName() + ")"; }
    };

    /** Draws the references first, so that waiting for a window never waits
        for vorn-render. */
    ZoomPicture()
    {
        for (const auto percent : { 100, 125, 150, 175, 200 })
            reference (percent);
    }

    static int panelWidth (int percent) { return 430 * percent / 100; }
    static int panelHeight (int percent) { return 300 * percent / 100; }

    /** How the test waits between looks: a plain sleep while another
        process draws the window, the message loop's work where the window is
        this process's own. */
    using Wait = std::function<void (int milliseconds)>;

    static void sleep (int milliseconds) { std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds)); }

    /** Waits up to two seconds for the window to show the panel at the zoom,
        whole and with every pixel of its frame painted; the time counts from
        when the window first has a size that holds the panel. */
    Outcome waitForWindowAt (const std::string& window, int percent, const Wait& wait = sleep)
    {
        Outcome outcome;
        const auto started = std::chrono::steady_clock::now();
        std::optional<std::chrono::steady_clock::time_point> resized;
        juce::Image last;

        while (std::chrono::steady_clock::now() - started < std::chrono::seconds (2))
        {
            const auto picture = ScreenGrab::ofWindow (std::stoul (window, nullptr, 0));
            if (picture.isValid() && fitsPanel (picture, percent))
            {
                if (! resized)
                    resized = std::chrono::steady_clock::now();
                last = picture;
                outcome.problem = differences (picture, percent);
                if (outcome.problem.isEmpty())
                {
                    outcome.matched = true;
                    outcome.millisecondsAfterResize = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - *resized).count();
                    return outcome;
                }
            }
            else if (picture.isValid())
            {
                last = picture;
                outcome.problem = "the window is " + juce::String (picture.getWidth()) + " x " + juce::String (picture.getHeight())
                    + ", too small for the panel at " + juce::String (percent) + " %";
            }
            wait (5);
        }

        outcome.grabbed = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorn-zoom-window-" + juce::String (percent) + ".png");
        outcome.grabbed.deleteFile();
        if (last.isValid())
            if (juce::FileOutputStream out (outcome.grabbed); out.openedOk())
                juce::PNGImageFormat().writeImageToStream (last, out);
        return outcome;
    }

    /** The panel at the zoom, drawn off-screen by vorn-render as the app
        shows it at first: Skimming 0 %, Output 0 dB, slot A, lamp dark. */
    const juce::Image& reference (int percent)
    {
        auto& image = references[percent];
        if (image.isNull())
        {
            const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorn-zoom-reference-" + juce::String (getpid()) + "-" + juce::String (percent) + ".png");
            juce::ChildProcess render;
            if (render.start (juce::StringArray { VORN_RENDER_PATH, "--screenshot", file.getFullPathName(), "--zoom", juce::String (percent), "--skimming", "0", "--output", "0" }))
                render.waitForProcessToFinish (30000);
            image = juce::ImageFileFormat::loadFrom (file);
            file.deleteFile();
        }
        return image;
    }

private:
    static bool fitsPanel (const juce::Image& picture, int percent)
    {
        const auto frameWidth = picture.getWidth() - panelWidth (percent);
        const auto frameHeight = picture.getHeight() - panelHeight (percent);
        return frameWidth >= 0 && frameWidth % 2 == 0 && frameWidth <= 8 && frameHeight >= frameWidth / 2 && frameHeight <= 120;
    }

    static bool far (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) > tolerance || std::abs (a.getGreen() - b.getGreen()) > tolerance
            || std::abs (a.getBlue() - b.getBlue()) > tolerance;
    }

    /** What differs between the window and the reference, or nothing. */
    juce::String differences (const juce::Image& picture, int percent)
    {
        const auto& panel = reference (percent);
        if (panel.getWidth() != panelWidth (percent) || panel.getHeight() != panelHeight (percent))
            return "no reference picture at " + juce::String (percent) + " %";

        const auto border = (picture.getWidth() - panel.getWidth()) / 2;
        const auto top = picture.getHeight() - border - panel.getHeight();

        const juce::Image::BitmapData seen (picture, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData drawn (panel, juce::Image::BitmapData::readOnly);
        auto differing = 0;
        for (auto y = 0; y < panel.getHeight(); ++y)
            for (auto x = 0; x < panel.getWidth(); ++x)
                if (far (seen.getPixelColour (border + x, top + y), drawn.getPixelColour (x, y), 24))
                    ++differing;

        // The frame: no part of it left as the server's bare black.
        auto frameBlack = 0, framePixels = 0;
        const juce::Rectangle<int> panelArea (border, top, panel.getWidth(), panel.getHeight());
        for (auto y = 0; y < picture.getHeight(); ++y)
            for (auto x = 0; x < picture.getWidth(); ++x)
                if (! panelArea.contains (x, y))
                {
                    ++framePixels;
                    if ((seen.getPixelColour (x, y).getARGB() & 0xffffff) == 0)
                        ++frameBlack;
                }

        const auto panelPixels = panel.getWidth() * panel.getHeight();
        juce::String problem;
        // JUCE 8 draws some glyph edges on screen a little unlike off screen
        // (0.3 % of the panel); a window left unpainted differs by a third.
        if (differing > panelPixels / 100)
            problem << differing << " of the panel's " << panelPixels << " pixels differ from the panel drawn off-screen";
        if (frameBlack > framePixels / 20)
            problem << (problem.isEmpty() ? "" : "; ") << frameBlack << " of the frame's " << framePixels << " pixels are bare black";
        return problem;
    }

    std::map<int, juce::Image> references;
};
