#pragma once

#include <QString>

namespace tvl {

// The folders this program was built from and in. They are compiled into one small unit that CMake writes
// (build_folders.g.cpp), so that no other unit's compile command names a folder of the checkout: every other unit
// compiles alike in any clone, and the compiler cache serves what one clone compiled to another.

// The top of the checkout (its assets/ and tests/ below it).
QString buildSourceDir();
// The top of the build folder.
QString buildBinaryDir();
// The food library pack the build assembles ("assets/food_packs/..." below it).
QString buildFoodPackRoot();

}  // namespace tvl
