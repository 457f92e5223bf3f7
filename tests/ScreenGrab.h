/*
 * Opens a connection to the X display, reads the window's whole area as one image and copies it
 * pixel by pixel into a JUCE RGB image. Any failure along the way, from opening the display to
 * reading the pixels, gives back an empty image.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

/** What the X server shows of a window: its pixels as they are on the
    screen, read with XGetImage on the display that DISPLAY names. */
struct ScreenGrab
{
    static juce::Image ofWindow (unsigned long window)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return {};

        juce::Image picture;
        XWindowAttributes attributes {};
        /* Only 24-bit windows are read, because the copy below takes each pixel's three low bytes
           as red, green and blue; other depths give an empty image. */
        if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.depth == 24)
        {
            if (auto* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width), static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap))
            {
                picture = juce::Image (juce::Image::RGB, attributes.width, attributes.height, false);
                const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
                for (auto y = 0; y < attributes.height; ++y)
                    for (auto x = 0; x < attributes.width; ++x)
                    {
                        const auto pixel = XGetPixel (image, x, y);
                        /* Each cast keeps only the low byte, so a pixel of 0x123456 gives red
                           0x12, green 0x34 and blue 0x56. */
                        pixels.setPixelColour (x, y, juce::Colour (static_cast<juce::uint8> (pixel >> 16), static_cast<juce::uint8> (pixel >> 8), static_cast<juce::uint8> (pixel)));
                    }
                XDestroyImage (image);
            }
        }

        XCloseDisplay (display);
        return picture;
    }
};
