#!/usr/bin/env python3
# Compiler launcher of the clang builds: `clang_pch_launcher.py <ccache> <compiler> <arguments...>` runs the compile
# through ccache with the precompiled header's options made alike in every clone, so that a clone in another folder
# finds the sanitizer build in the cache as it finds the optimized (GCC) build there.
#
# CMake hands clang the precompiled header through `-Xclang` options that name absolute paths in the build folder,
# which ccache does not make relative to CCACHE_BASEDIR; and clang writes the absolute path of the header it compiled
# into the .pch and refuses a .pch whose header is no longer there, so a .pch served from the cache to another folder
# could not be used. Here the header CMake generates (it includes system and Qt headers by their angle-bracket names,
# so its text is the same in every clone) and the source that compiles it are handed to clang as copies named by
# their content in a folder outside every build (`TVL_PCH_HEADER_DIR`, else the user's cache folder), where the .pch
# finds them from any clone; the other paths given through `-Xclang` are made relative to the compile's folder.
import hashlib
import os
import sys
import tempfile

PCH_HEADER_NAMES = ("cmake_pch.hxx", "cmake_pch.hxx.cxx")


def header_folder():
    configured = os.environ.get("TVL_PCH_HEADER_DIR")
    if configured:
        return configured
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache, "tarvolin", "pch-headers")


def shared_copy(path):
    """The path of a copy of `path` named by its content, made when missing; `path` itself when that fails."""
    try:
        with open(path, "rb") as source:
            data = source.read()
        folder = os.path.join(header_folder(), hashlib.sha256(data).hexdigest()[:32])
        copy = os.path.join(folder, os.path.basename(path))
        if not os.path.isfile(copy):
            os.makedirs(folder, exist_ok=True)
            # Written beside its place and renamed in, so a compile running at the same time never reads half of it.
            handle, partial = tempfile.mkstemp(dir=folder)
            with os.fdopen(handle, "wb") as target:
                target.write(data)
            os.replace(partial, copy)
        return copy
    except OSError:
        return path


def main():
    ccache, arguments = sys.argv[1], sys.argv[2:]
    base = os.environ.get("CCACHE_BASEDIR", "").rstrip("/")
    result = []
    after_xclang = False
    for argument in arguments:
        if os.path.isabs(argument) and os.path.basename(argument) in PCH_HEADER_NAMES and os.path.isfile(argument):
            argument = shared_copy(argument)
        elif after_xclang and base and argument.startswith(base + "/"):
            argument = os.path.relpath(argument)
        result.append(argument)
        after_xclang = argument == "-Xclang"
    os.execvp(ccache, [ccache] + result)


if __name__ == "__main__":
    main()
