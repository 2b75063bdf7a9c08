// vsthost's X11Capture for the Windows build. Under Wine the Windows screen is the X server's,
// so reading the window's area from the screen gives what the X server shows there, the
// editor's child window included; on Windows it gives what is on screen.
#include "X11Capture.h"

#include <windows.h>

namespace
{
    // Holds the device context of the whole screen for one scope and releases it on destruction;
    // context is null when GetDC fails.
    struct ScreenContext
    {
        ScreenContext() : context (GetDC (nullptr)) {}
        ~ScreenContext()  { if (context != nullptr) ReleaseDC (nullptr, context); }

        const HDC context;
    };
}

namespace X11Capture
{
    // Nothing needs setting up on Windows.
    void prepareForWindows() {}

    bool isDisplayAvailable()
    {
        return ScreenContext().context != nullptr;
    }

    // area is in the window's client coordinates, and ClientToScreen moves its origin onto the
    // screen. An empty image means there is no screen context, the area is empty, or the
    // conversion or the copy failed.
    juce::Image captureWindowArea (void* nativeWindow, juce::Rectangle<int> area)
    {
        ScreenContext screen;

        if (screen.context == nullptr || area.isEmpty())
            return {};

        auto* window = static_cast<HWND> (nativeWindow);
        // UpdateWindow paints any pending invalid region and GdiFlush sends GDI's batched drawing,
        // so the screen shows the window's current contents before it is copied.
        UpdateWindow (window);
        GdiFlush();

        POINT origin { area.getX(), area.getY() };

        if (! ClientToScreen (window, &origin))
            return {};

        auto* memory = CreateCompatibleDC (screen.context);
        auto* bitmap = CreateCompatibleBitmap (screen.context, area.getWidth(), area.getHeight());
        auto* previous = SelectObject (memory, bitmap);

        // CAPTUREBLT also copies layered windows drawn over the area.
        const auto copied = BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(),
                                    screen.context, origin.x, origin.y, SRCCOPY | CAPTUREBLT);
        // The bitmap is taken out of the memory context before GetDIBits, which needs a bitmap
        // that is not selected into any context.
        SelectObject (memory, previous);

        BITMAPINFO format {};
        format.bmiHeader.biSize = sizeof (format.bmiHeader);
        format.bmiHeader.biWidth = area.getWidth();
        format.bmiHeader.biHeight = -area.getHeight();    // rows top-down
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;

        juce::HeapBlock<juce::uint32> pixels ((size_t) area.getWidth() * (size_t) area.getHeight());
        const auto rowsRead = copied ? GetDIBits (memory, bitmap, 0, (UINT) area.getHeight(), pixels.get(), &format, DIB_RGB_COLORS)
                                     : 0;
        DeleteObject (bitmap);
        DeleteDC (memory);

        // A failed copy gives 0 rows, so it ends here too.
        if (rowsRead != area.getHeight())
            return {};

        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // In a 32-bit BI_RGB row each pixel's bytes are blue, green, red and unused. Read
                // as a little-endian word, red sits in bits 16 to 23 and blue in the low byte.
                const auto pixel = pixels[(size_t) y * (size_t) area.getWidth() + (size_t) x];
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (pixel >> 16), (juce::uint8) (pixel >> 8), (juce::uint8) pixel));
            }
        }

        return image;
    }
}
