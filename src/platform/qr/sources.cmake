# --- platform/qr: QR codes through libqrencode, behind Qt types -------------------------------------------------
pkg_check_modules(LIBQRENCODE REQUIRED IMPORTED_TARGET GLOBAL libqrencode)
add_library(tvl_qr STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/qr/qr_code.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/qr/qr_code.h
)
target_include_directories(tvl_qr PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tvl_qr PUBLIC tvl_platform Qt6::Gui PRIVATE PkgConfig::LIBQRENCODE)
