add_area_test(NAME tvl_themes_tests SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/tvl_themes_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/theme/tvl_theme_tests.cpp
  LIBS tvl_theme)
