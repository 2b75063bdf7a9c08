/*
 * Reads pixels straight from the X server for a console program that shows windows.
 * prepareForWindows must run first, because it sets up Xlib threading and an error handler that
 * ignores errors. isDisplayAvailable and captureWindowArea each open their own short-lived display
 * connection through DisplayConnection. A capture grabs the area as an XImage, then converts each
 * pixel to RGB using the image's colour masks in channelOf.
 */
#include "X11Capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    // Opens the display named by $DISPLAY on construction and closes it on destruction, so every
    // early return in captureWindowArea still releases the connection.
    struct DisplayConnection
    {
        DisplayConnection() : display (XOpenDisplay (nullptr)) {}
        ~DisplayConnection()  { if (display != nullptr) XCloseDisplay (display); }

        Display* const display;
    };

    /** The 8-bit value of one colour channel of a pixel, given that channel's mask. */
    juce::uint8 channelOf (unsigned long pixel, unsigned long mask)
    {
        // A visual with no bits for this channel gives 0 rather than looping forever while it
        // looks for a set bit.
        if (mask == 0)
            return 0;

        int shift = 0;

        while (((mask >> shift) & 1) == 0)
            ++shift;

        // Scales the channel's value from 0..maximum to 0..255, rounding to nearest. For example,
        // a 5-bit mask of 0xF800 gives shift 11 and maximum 31, so a raw value of 16 becomes
        // (16*255+15)/31 = 132 and 31 becomes 255.
        const auto maximum = mask >> shift;
        return (juce::uint8) ((((pixel & mask) >> shift) * 255 + maximum / 2) / maximum);
    }
}

namespace X11Capture
{
    void prepareForWindows()
    {
        // XInitThreads has to be the first Xlib call in the process, which is why the header asks
        // for this before any display is opened.
        XInitThreads();
        XSetErrorHandler (ignoreXError);
    }

    bool isDisplayAvailable()
    {
        // Opens a connection and closes it again at the end of the expression; the result only
        // says whether opening worked.
        return DisplayConnection().display != nullptr;
    }

    juce::Image captureWindowArea (void* nativeWindow, juce::Rectangle<int> area)
    {
        DisplayConnection connection;

        if (connection.display == nullptr || area.isEmpty())
            return {};

        XSync (connection.display, False);

        // The native window pointer carries the X window id as an integer. The area is in the
        // window's own coordinates, and ZPixmap returns whole pixel values for XGetPixel to
        // decode.
        auto* xImage = XGetImage (connection.display, (Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow),
                                  area.getX(), area.getY(), (unsigned int) area.getWidth(), (unsigned int) area.getHeight(),
                                  AllPlanes, ZPixmap);
        if (xImage == nullptr)
            return {};

        // The image is not cleared on creation because the loop below writes every one of its
        // pixels.
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (xImage, x, y);
                image.setPixelAt (x, y, juce::Colour (channelOf (pixel, xImage->red_mask),
                                                      channelOf (pixel, xImage->green_mask),
                                                      channelOf (pixel, xImage->blue_mask)));
            }
        }

        // The XImage belongs to this function and is freed once it has been copied; the returned
        // juce::Image keeps no link to the server.
        XDestroyImage (xImage);
        return image;
    }
}
