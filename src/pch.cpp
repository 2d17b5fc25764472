// Compiles the precompiled headers that every library of the program shares (tvl_use_pch in CMakeLists.txt).
