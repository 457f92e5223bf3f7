#pragma once

// What a Windows test needs of the desktop: the message loop run for a while
// (the framework's windows are ordinary Win32 windows), and the pixels a user
// sees on the screen inside a window.

#include <juce_graphics/juce_graphics.h>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace windows_screen
{
/** Dispatches the thread's window messages for the given time. */
inline void runMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }
        Sleep (10);
    }
}

/** The screen's pixels inside the window's client area, read from the
    screen itself rather than asked of the window. */
inline juce::Image captureClientArea (HWND window)
{
    RECT client {};
    GetClientRect (window, &client);
    POINT origin {};
    ClientToScreen (window, &origin);
    const auto width = static_cast<int> (client.right - client.left);
    const auto height = static_cast<int> (client.bottom - client.top);
    if (width <= 0 || height <= 0)
        return {};

    auto* screen = GetDC (nullptr);
    auto* memory = CreateCompatibleDC (screen);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    auto* bitmap = CreateDIBSection (screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* previous = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();

    juce::Image image (juce::Image::RGB, width, height, false);
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto* source = static_cast<const juce::uint8*> (bits);
        for (auto y = 0; y < height; ++y)
            for (auto x = 0; x < width; ++x)
            {
                const auto* bgrx = source + (static_cast<size_t> (y) * static_cast<size_t> (width) + static_cast<size_t> (x)) * 4;
                pixels.setPixelColour (x, y, juce::Colour (bgrx[2], bgrx[1], bgrx[0]));
            }
    }

    SelectObject (memory, previous);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return image;
}
/** Keeps a capture as a PNG in the folder VORN_SCREENSHOT_FOLDER names, if
    it names one, for a person to look at. */
inline void keepForLooking (const juce::Image& image, const juce::String& fileName)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VORN_SCREENSHOT_FOLDER", {});
    if (folder.isEmpty())
        return;
    const auto file = juce::File (folder).getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace windows_screen
