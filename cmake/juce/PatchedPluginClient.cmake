# JUCE's plug-in client module (the VST3 wrapper among it) with the patches in this folder
# applied. The module is copied into the build tree and patched there; the system's JUCE files
# are left as they are. Configuring stops with an error when a patch no longer applies exactly to
# the JUCE that find_package(JUCE) found.
#
#   ventrel_compile_patched_plugin_client(<plug-in target>_VST3)
#
# makes the VST3 target compile the patched copy in place of the system's module.

set(VENTREL_JUCE_PATCHES "${CMAKE_CURRENT_LIST_DIR}/vst3-wrapper-state-trailer.patch")

find_program(VENTREL_PATCH_PROGRAM patch)

if(NOT VENTREL_PATCH_PROGRAM)
    message(FATAL_ERROR "GNU patch is needed to patch JUCE's plug-in client (Debian package: patch)")
endif()

get_target_property(ventrel_juce_modules_dir juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(VENTREL_JUCE_CLIENT_MODULE "${ventrel_juce_modules_dir}/juce_audio_plugin_client")
set(ventrel_patch_work_dir "${CMAKE_BINARY_DIR}/juce-patch-work")
set(VENTREL_PATCHED_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-patched")

# A fresh copy of the module for every configure, patched. JUCE ships the wrapper with CRLF line
# ends and the patches have LF: the files a patch touches get LF first.
file(REMOVE_RECURSE "${ventrel_patch_work_dir}")
file(COPY "${VENTREL_JUCE_CLIENT_MODULE}" DESTINATION "${ventrel_patch_work_dir}")

foreach(patch IN LISTS VENTREL_JUCE_PATCHES)
    file(STRINGS "${patch}" patched_files REGEX "^\\+\\+\\+ ")

    foreach(line IN LISTS patched_files)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t]*).*$" "\\1" patched_file "${line}")
        file(READ "${ventrel_patch_work_dir}/${patched_file}" content)
        string(REPLACE "\r\n" "\n" content "${content}")
        file(WRITE "${ventrel_patch_work_dir}/${patched_file}" "${content}")
    endforeach()

    # A dry run first, so that a patch that fails leaves no half-patched file behind. No fuzz:
    # every line of context must match, or the patch counts as not applying.
    foreach(mode IN ITEMS --dry-run --no-backup-if-mismatch)
        execute_process(
            COMMAND "${VENTREL_PATCH_PROGRAM}" ${mode} --batch --forward --fuzz=0 -p1
                    -d "${ventrel_patch_work_dir}" -i "${patch}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)

        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch} does not apply to JUCE's juce_audio_plugin_client in "
                                "${ventrel_juce_modules_dir}:\n${output}")
        endif()
    endforeach()
endforeach()

# Files whose content did not change keep their time stamps, so a configure alone rebuilds nothing.
file(GLOB_RECURSE module_files RELATIVE "${ventrel_patch_work_dir}" "${ventrel_patch_work_dir}/*")

foreach(module_file IN LISTS module_files)
    get_filename_component(folder "${VENTREL_PATCHED_MODULES_DIR}/${module_file}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${ventrel_patch_work_dir}/${module_file}" "${VENTREL_PATCHED_MODULES_DIR}/${module_file}"
         ONLY_IF_DIFFERENT)
endforeach()

set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${VENTREL_JUCE_PATCHES} "${VENTREL_JUCE_CLIENT_MODULE}/VST3/juce_VST3_Wrapper.cpp")

function(ventrel_compile_patched_plugin_client vst3_target)
    # JUCE's wrapper target hands its sources (the client module's .cpp files) to the VST3
    # target: they now come from the copy.
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    set(patched_sources)

    foreach(source IN LISTS sources)
        string(REPLACE "${VENTREL_JUCE_CLIENT_MODULE}/" "${VENTREL_PATCHED_MODULES_DIR}/juce_audio_plugin_client/"
               patched_source "${source}")
        list(APPEND patched_sources "${patched_source}")
    endforeach()

    set(vst3_source "${VENTREL_PATCHED_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")

    if(NOT vst3_source IN_LIST patched_sources)
        message(FATAL_ERROR "JUCE's juce_audio_plugin_client_VST3 target does not compile "
                            "${VENTREL_JUCE_CLIENT_MODULE}/juce_audio_plugin_client_VST3.cpp: "
                            "the patched copy cannot take its place")
    endif()

    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${patched_sources}")

    # The wrapper includes <juce_audio_plugin_client/...> too: those must be the copy's headers
    # as well, not the system's next to them.
    target_include_directories(${vst3_target} BEFORE PRIVATE "${VENTREL_PATCHED_MODULES_DIR}")
endfunction()
