/*  Stand-ins for libpng and libjpeg in the Windows cross-build.

    Debian's JUCE is built against the system's libpng and libjpeg, and Debian has no MinGW
    build of either. Neither the plug-in nor the host program reads images, so this file
    gives JUCE's PNG and JPEG formats the entry points they call, compiled against the
    libraries' own headers, with this behaviour:

    - Reading a PNG or JPEG always fails cleanly: JUCE returns an empty (invalid) image.
    - Writing a JPEG writes no bytes.
    - Writing a PNG works, for the 8-bit RGB and RGBA images that JUCE writes: the rows go
      unfiltered into one zlib-compressed IDAT chunk. The host program's window snapshot
      relies on it.
*/

#include <png.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

//==============================================================================
// PNG. png_struct and png_info are opaque in libpng's public header, so they are ours to define.

struct png_struct_def
{
    png_voidp ioPointer = nullptr;
    png_rw_ptr writeData = nullptr;
    png_uint_32 width = 0, height = 0;
    int colourType = PNG_COLOR_TYPE_RGB;
    std::vector<png_byte> rows;
    jmp_buf jumpBuffer;
};

struct png_info_def {};

namespace
{
    void appendBigEndian (std::vector<png_byte>& bytes, png_uint_32 value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back ((png_byte) (value >> shift));
    }

    void writeBytes (png_structrp png, const std::vector<png_byte>& bytes)
    {
        if (png->writeData != nullptr && ! bytes.empty())
            png->writeData (png, const_cast<png_bytep> (bytes.data()), bytes.size());
    }

    void writeChunk (png_structrp png, const char* type, const std::vector<png_byte>& data)
    {
        std::vector<png_byte> chunk;
        appendBigEndian (chunk, (png_uint_32) data.size());
        chunk.insert (chunk.end(), type, type + 4);
        chunk.insert (chunk.end(), data.begin(), data.end());

        const auto crc = crc32 (crc32 (0, nullptr, 0), chunk.data() + 4, (uInt) (chunk.size() - 4));
        appendBigEndian (chunk, (png_uint_32) crc);
        writeBytes (png, chunk);
    }

    int channelsOf (const png_struct_def& png)
    {
        return png.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    }
}

extern "C"
{

png_structp PNGAPI png_create_read_struct (png_const_charp, png_voidp, png_error_ptr, png_error_ptr)
{
    return nullptr;
}

png_structp PNGAPI png_create_write_struct (png_const_charp, png_voidp, png_error_ptr, png_error_ptr)
{
    return new png_struct_def();
}

png_infop PNGAPI png_create_info_struct (png_const_structrp png)
{
    return png != nullptr ? new png_info_def() : nullptr;
}

void PNGAPI png_destroy_read_struct (png_structpp png, png_infopp info, png_infopp endInfo)
{
    for (auto** infoPointer : { info, endInfo })
    {
        if (infoPointer != nullptr)
        {
            delete *infoPointer;
            *infoPointer = nullptr;
        }
    }

    if (png != nullptr)
    {
        delete *png;
        *png = nullptr;
    }
}

void PNGAPI png_destroy_write_struct (png_structpp png, png_infopp info)
{
    png_destroy_read_struct (png, info, nullptr);
}

jmp_buf* PNGAPI png_set_longjmp_fn (png_structrp png, png_longjmp_ptr, size_t)
{
    return &png->jumpBuffer;
}

void PNGAPI png_set_error_fn (png_structrp, png_voidp, png_error_ptr, png_error_ptr) {}

void PNGAPI png_set_read_fn (png_structrp png, png_voidp ioPointer, png_rw_ptr)
{
    png->ioPointer = ioPointer;
}

void PNGAPI png_set_write_fn (png_structrp png, png_voidp ioPointer, png_rw_ptr writeData, png_flush_ptr)
{
    png->ioPointer = ioPointer;
    png->writeData = writeData;
}

png_voidp PNGAPI png_get_io_ptr (png_const_structrp png)
{
    return png->ioPointer;
}

void PNGAPI png_set_IHDR (png_const_structrp png, png_inforp, png_uint_32 width, png_uint_32 height,
                          int, int colourType, int, int, int)
{
    auto* writable = const_cast<png_structrp> (png);
    writable->width = width;
    writable->height = height;
    writable->colourType = colourType;
}

void PNGAPI png_write_info (png_structrp png, png_const_inforp)
{
    writeBytes (png, { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' });

    std::vector<png_byte> header;
    appendBigEndian (header, png->width);
    appendBigEndian (header, png->height);
    header.push_back (8);                                 // bit depth
    header.push_back ((png_byte) png->colourType);
    header.push_back (PNG_COMPRESSION_TYPE_BASE);
    header.push_back (PNG_FILTER_TYPE_BASE);
    header.push_back (PNG_INTERLACE_NONE);
    writeChunk (png, "IHDR", header);
}

void PNGAPI png_write_rows (png_structrp png, png_bytepp rows, png_uint_32 numRows)
{
    const auto rowBytes = (size_t) png->width * (size_t) channelsOf (*png);

    for (png_uint_32 i = 0; i < numRows; ++i)
    {
        png->rows.push_back (0);                          // filter type: none
        png->rows.insert (png->rows.end(), rows[i], rows[i] + rowBytes);
    }
}

void PNGAPI png_write_end (png_structrp png, png_inforp)
{
    auto compressedSize = compressBound ((uLong) png->rows.size());
    std::vector<png_byte> compressed (compressedSize);

    if (compress2 (compressed.data(), &compressedSize, png->rows.data(), (uLong) png->rows.size(), Z_BEST_SPEED) != Z_OK)
        compressedSize = 0;

    compressed.resize (compressedSize);
    writeChunk (png, "IDAT", compressed);
    writeChunk (png, "IEND", {});
}

// The writer needs no more than the above; the reader never gets past png_create_read_struct.
void PNGAPI png_set_sBIT (png_const_structrp, png_inforp, png_const_color_8p) {}
void PNGAPI png_set_shift (png_structrp, png_const_color_8p) {}
void PNGAPI png_set_packing (png_structrp) {}
void PNGAPI png_read_info (png_structrp, png_inforp) {}
void PNGAPI png_read_image (png_structrp, png_bytepp) {}
void PNGAPI png_read_end (png_structrp, png_inforp) {}
void PNGAPI png_set_strip_16 (png_structrp) {}
void PNGAPI png_set_expand (png_structrp) {}
void PNGAPI png_set_gray_to_rgb (png_structrp) {}
void PNGAPI png_set_add_alpha (png_structrp, png_uint_32, int) {}

png_uint_32 PNGAPI png_get_IHDR (png_const_structrp, png_const_inforp, png_uint_32*, png_uint_32*,
                                 int*, int*, int*, int*, int*)
{
    return 0;
}

png_uint_32 PNGAPI png_get_valid (png_const_structrp, png_const_inforp, png_uint_32)
{
    return 0;
}

png_uint_32 PNGAPI png_get_tRNS (png_const_structrp, png_inforp, png_bytep*, int*, png_color_16p*)
{
    return 0;
}

} // extern "C"

//==============================================================================
// JPEG. JUCE takes memory from the library's memory manager while it sets a decoder up, so
// compressor and decompressor get a small one that frees everything when they are destroyed.

namespace
{
    struct StandInMemory : jpeg_memory_mgr
    {
        std::vector<void*> blocks;

        void* allocate (size_t size)
        {
            blocks.push_back (std::calloc (1, size == 0 ? 1 : size));
            return blocks.back();
        }
    };

    StandInMemory& memoryOf (j_common_ptr info)
    {
        return *static_cast<StandInMemory*> (info->mem);
    }

    void* allocateSmall (j_common_ptr info, int, size_t size)
    {
        return memoryOf (info).allocate (size);
    }

    JSAMPARRAY allocateSampleArray (j_common_ptr info, int, JDIMENSION samplesPerRow, JDIMENSION numRows)
    {
        auto rows = static_cast<JSAMPARRAY> (memoryOf (info).allocate (numRows * sizeof (JSAMPROW)));

        for (JDIMENSION row = 0; row < numRows; ++row)
            rows[row] = static_cast<JSAMPROW> (memoryOf (info).allocate (samplesPerRow * sizeof (JSAMPLE)));

        return rows;
    }

    void attachMemory (j_common_ptr info)
    {
        auto* memory = new StandInMemory();
        memory->alloc_small = allocateSmall;
        memory->alloc_large = allocateSmall;
        memory->alloc_sarray = allocateSampleArray;
        info->mem = memory;
    }

    void releaseMemory (j_common_ptr info)
    {
        if (info->mem == nullptr)
            return;

        for (auto* block : memoryOf (info).blocks)
            std::free (block);

        delete &memoryOf (info);
        info->mem = nullptr;
    }
}

extern "C"
{

void jpeg_CreateDecompress (j_decompress_ptr info, int, size_t)
{
    attachMemory ((j_common_ptr) info);
}

void jpeg_destroy_decompress (j_decompress_ptr info)
{
    releaseMemory ((j_common_ptr) info);
}

int jpeg_read_header (j_decompress_ptr info, boolean)
{
    if (info->err != nullptr && info->err->error_exit != nullptr)
        info->err->error_exit ((j_common_ptr) info);

    return JPEG_SUSPENDED;
}

void jpeg_calc_output_dimensions (j_decompress_ptr) {}

boolean jpeg_start_decompress (j_decompress_ptr)
{
    return FALSE;
}

JDIMENSION jpeg_read_scanlines (j_decompress_ptr, JSAMPARRAY, JDIMENSION)
{
    return 0;
}

boolean jpeg_finish_decompress (j_decompress_ptr)
{
    return FALSE;
}

boolean jpeg_resync_to_restart (j_decompress_ptr, int)
{
    return FALSE;
}

void jpeg_CreateCompress (j_compress_ptr info, int, size_t)
{
    attachMemory ((j_common_ptr) info);
}

void jpeg_destroy_compress (j_compress_ptr info)
{
    releaseMemory ((j_common_ptr) info);
}

void jpeg_set_defaults (j_compress_ptr) {}
void jpeg_set_quality (j_compress_ptr, int, boolean) {}

void jpeg_start_compress (j_compress_ptr info, boolean)
{
    info->next_scanline = 0;
}

// Consumes the rows without writing them, so that a caller's row loop ends.
JDIMENSION jpeg_write_scanlines (j_compress_ptr info, JSAMPARRAY, JDIMENSION numLines)
{
    info->next_scanline += numLines;
    return numLines;
}

void jpeg_finish_compress (j_compress_ptr) {}

} // extern "C"
