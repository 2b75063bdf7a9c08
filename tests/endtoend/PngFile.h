#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** A PNG file decoded to 8-bit RGB; width and height are 0 if it could not be read. */
struct PngFile
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    std::uint32_t pixelAt (int x, int y) const;   // 0xRRGGBB
};

PngFile readPng (const std::string& file);
