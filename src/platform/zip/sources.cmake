# --- platform/zip: ZIP archives through libzip, behind Qt types -------------------------------------------------
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
add_library(tvl_zip STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/zip/zip_archive.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/zip/zip_archive.h
)
target_include_directories(tvl_zip PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tvl_zip PUBLIC tvl_platform Qt6::Core PRIVATE PkgConfig::LIBZIP)
