# --- platform/zip: ZIP archives through libzip, behind Qt types -------------------------------------------------
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
add_library(tvl_zip STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/zip/zip_archive.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/zip/zip_archive.h
)
target_include_directories(tvl_zip PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# libzip is opened when the first archive is, so the program starts without it and the libraries it needs (libcrypto,
# libbz2): only its headers are used here, and nothing links it.
target_include_directories(tvl_zip PRIVATE $<TARGET_PROPERTY:PkgConfig::LIBZIP,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(tvl_zip PUBLIC tvl_platform Qt6::Core)
# The shared object is asked for by the file name of the major version these headers came with
# (libzip.so -> libzip.so.4.0: libzip.so.4); the tests read TVL_LIBZIP_FILE too.
set(libzip_file "")
foreach(library IN LISTS LIBZIP_LINK_LIBRARIES)
  file(REAL_PATH "${library}" resolved)
  get_filename_component(resolved "${resolved}" NAME)
  if(resolved MATCHES "^libzip\\.so\\.([0-9]+)")
    set(libzip_file "libzip.so.${CMAKE_MATCH_1}")
  elseif(resolved MATCHES "^libzip\\.([0-9]+)\\..*dylib$")
    set(libzip_file "libzip.${CMAKE_MATCH_1}.dylib")
  endif()
endforeach()
set(TVL_LIBZIP_FILE "${libzip_file}" CACHE INTERNAL "The file name of the libzip shared object")
if(NOT libzip_file STREQUAL "")
  target_compile_definitions(tvl_zip PRIVATE TVL_LIBZIP_FILE="${libzip_file}")
elseif(UNIX)
  message(WARNING "No versioned libzip behind ${LIBZIP_LINK_LIBRARIES}; the program opens whichever libzip it finds")
endif()
