#pragma once

/** The two host parameters' string ids. The VST3 wrapper derives each parameter's VST3
    id from them and the saved state names the parameters by them, so they never change. */
namespace ParameterIds
{
    inline constexpr const char* mavelingEnabled = "mavelingEnabled";
    inline constexpr const char* mavelingIntensity = "mavelingIntensity";
}
