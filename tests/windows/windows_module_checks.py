#!/usr/bin/python3
"""Checks of the Windows build's files as Windows sees them, read with pefile.

usage: windows_module_checks.py version-block <dll>
       windows_module_checks.py exports <dll>
       windows_module_checks.py imports <dll-or-exe>

The imports check looks for each imported DLL in the system32 folder of the Wine prefix that
WINEPREFIX names.

Each check prints what it found and exits with 1 when it does not match.
"""
import os
import sys

import pefile

MACHINE_AMD64 = 0x8664

# What the MinGW runtime would bring as DLLs of its own if the build were not static.
MINGW_RUNTIME_PREFIXES = ("libstdc++", "libgcc", "libwinpthread", "zlib", "libz")


def load(path):
    return pefile.PE(path)


def check_version_block(dll):
    pe = load(dll)

    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        return ["no version block"]

    fixed = pe.VS_FIXEDFILEINFO[0]
    failures = []

    def version(most, least):
        return "%d.%d.%d.%d" % (most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF)

    file_version = version(fixed.FileVersionMS, fixed.FileVersionLS)
    product_version = version(fixed.ProductVersionMS, fixed.ProductVersionLS)

    if file_version != "1.0.0.0":
        failures.append("fixed file version is %s, not 1.0.0.0" % file_version)
    if product_version != "0.0.0.0":
        failures.append("fixed product version is %s, not 0.0.0.0" % product_version)

    strings = {}
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})

    expected = {
        "CompanyName": "VentrelAudio",
        "ProductName": "Ventrel Mavel",
        "FileVersion": "1.0.0",
        "ProductVersion": "1.0.0",
    }
    for key, value in expected.items():
        if strings.get(key) != value:
            failures.append("%s is %r, not %r" % (key, strings.get(key), value))

    print("fixed part: file %s, product %s; strings: %s" % (file_version, product_version, strings))
    return failures


def check_exports(dll):
    pe = load(dll)
    failures = []

    if pe.FILE_HEADER.Machine != MACHINE_AMD64:
        failures.append("machine 0x%x is not x64" % pe.FILE_HEADER.Machine)
    if not pe.is_dll():
        failures.append("not a DLL")

    exports = sorted(symbol.name.decode() for symbol in pe.DIRECTORY_ENTRY_EXPORT.symbols if symbol.name)
    print("exports: %s" % ", ".join(exports))

    for name in ("GetPluginFactory", "InitDll", "ExitDll"):
        if name not in exports:
            failures.append("%s is not exported" % name)

    return failures


def check_imports(binary):
    system32 = os.path.join(os.environ["WINEPREFIX"], "drive_c", "windows", "system32")
    pe = load(binary)
    imported = sorted(entry.dll.decode() for entry in pe.DIRECTORY_ENTRY_IMPORT)
    print("imports: %s" % ", ".join(imported))

    present = {name.lower() for name in os.listdir(system32)}
    failures = []

    for name in imported:
        if name.lower().startswith(MINGW_RUNTIME_PREFIXES):
            failures.append("%s is a MinGW runtime DLL" % name)
        elif name.lower() not in present:
            failures.append("%s is not a Windows system DLL" % name)

    return failures


def main(arguments):
    checks = {
        "version-block": (check_version_block, 1),
        "exports": (check_exports, 1),
        "imports": (check_imports, 1),
    }

    if not arguments or arguments[0] not in checks or len(arguments) - 1 != checks[arguments[0]][1]:
        print(__doc__, file=sys.stderr)
        return 2

    check, _ = checks[arguments[0]]
    failures = check(*arguments[1:])

    for failure in failures:
        print("FAILED: " + failure)

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
