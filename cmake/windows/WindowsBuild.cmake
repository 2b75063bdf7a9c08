# Windows-only settings of the plug-in, for the MinGW-w64 cross-build (toolchain file beside this one).

# Windows has its own HTTP stack, which JUCE uses in place of curl. The FLAC and Ogg Vorbis
# formats are not built: Debian has no MinGW build of their libraries, and nothing reads them.
target_compile_definitions(VentrelMavel PUBLIC
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0)

# Debian's JUCE compiles its PNG and JPEG formats against the system's libpng and libjpeg, of
# which Debian has no MinGW build. ventrel_use_image_codec_stand_ins gives a target the stand-ins
# in imagecodecs/, compiled against copies of the libraries' headers (copies, because
# the system's include folder cannot go on a MinGW include path). It also links zlib.
set(VENTREL_IMAGE_CODEC_HEADERS "${CMAKE_BINARY_DIR}/image-codec-headers")

foreach(header
        /usr/include/libpng16/png.h
        /usr/include/libpng16/pngconf.h
        /usr/include/libpng16/pnglibconf.h
        /usr/include/jpeglib.h
        /usr/include/jmorecfg.h
        /usr/include/jpegint.h
        /usr/include/jerror.h
        /usr/include/x86_64-linux-gnu/jconfig.h)
    get_filename_component(header_name "${header}" NAME)
    configure_file("${header}" "${VENTREL_IMAGE_CODEC_HEADERS}/${header_name}" COPYONLY)
endforeach()

add_library(VentrelImageCodecStandIns STATIC
    "${CMAKE_CURRENT_LIST_DIR}/imagecodecs/ImageCodecStandIns.cpp")
target_include_directories(VentrelImageCodecStandIns PUBLIC "${VENTREL_IMAGE_CODEC_HEADERS}")
# MinGW's zlib; the toolchain's -static picks its static library.
target_link_libraries(VentrelImageCodecStandIns PUBLIC z)
target_compile_features(VentrelImageCodecStandIns PRIVATE cxx_std_17)

function(ventrel_use_image_codec_stand_ins target)
    target_link_libraries(${target} PRIVATE VentrelImageCodecStandIns)
endfunction()

ventrel_use_image_codec_stand_ins(VentrelMavel)

# The DLL's version block.
target_sources(VentrelMavel_VST3 PRIVATE "${CMAKE_CURRENT_LIST_DIR}/VentrelMavel.rc")
