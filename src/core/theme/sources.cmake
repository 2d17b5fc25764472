# --- core/theme: theme specs and palettes (colours only, no widgets) ----------------------------------------------
add_library(tvl_theme STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/tvl_themes.cpp ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/tvl_themes.h
)
target_include_directories(tvl_theme PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tvl_theme PUBLIC Qt6::Gui)
target_precompile_headers(tvl_theme PRIVATE ${TVL_PCH_HEADERS})
