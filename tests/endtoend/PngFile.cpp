/*
 * Decodes a PNG file with libpng's simplified API into packed 8-bit RGB, three bytes per pixel,
 * row after row, and reads single pixels back as 0xRRGGBB.
 */
#include "PngFile.h"

#include <png.h>

std::uint32_t PngFile::pixelAt (int x, int y) const
{
    const auto* pixel = rgb.data() + ((size_t) y * (size_t) width + (size_t) x) * 3;
    return ((std::uint32_t) pixel[0] << 16) | ((std::uint32_t) pixel[1] << 8) | pixel[2];
}

PngFile readPng (const std::string& file)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;

    if (! png_image_begin_read_from_file (&image, file.c_str()))
        return {};

    image.format = PNG_FORMAT_RGB;

    PngFile result;
    // PNG_IMAGE_SIZE depends on image.format, so the buffer can only be sized after RGB has been
    // chosen.
    result.rgb.resize (PNG_IMAGE_SIZE (image));

    if (! png_image_finish_read (&image, nullptr, result.rgb.data(), 0, nullptr))
        return {};

    result.width = (int) image.width;
    result.height = (int) image.height;
    return result;
}
