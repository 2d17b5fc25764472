# --- core/theme: theme specs, palettes, the theme and the type scale (no widgets) ---------------------------------
add_library(tvl_theme STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/tvl_themes.cpp ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/tvl_themes.h
  ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/tvl_theme.cpp ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/tvl_theme.h
  ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/theme_mode.cpp ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/theme_mode.h
  ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/tvl_typography.cpp ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/tvl_typography.h
)
target_include_directories(tvl_theme PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tvl_theme PUBLIC Qt6::Gui)
tvl_use_pch(tvl_theme)
