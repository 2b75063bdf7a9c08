#pragma once

/** Scheme and host of the remote processing service, without a trailing slash. Set at
    configure time with the CMake cache variable VENTREL_CLOUD_BASE_URL. */
#ifndef VENTREL_CLOUD_BASE_URL
 #error "VENTREL_CLOUD_BASE_URL must be defined by the build"
#endif

inline constexpr const char* cloudBaseUrl = VENTREL_CLOUD_BASE_URL;
