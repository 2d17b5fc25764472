# The nutrition data: the shipped food pack, library food copies, food search, the template catalogue, macro
# targets, the week of totals and water.
add_area_test(NAME nutrition_tests SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/library_fixture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/library_fixture.h
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/food_pack_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/library_food_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/food_search_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/diet_plan_template_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/diary_week_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/water_tests.cpp
  LIBS tvl_data tvl_food_library)
add_dependencies(nutrition_tests tvl_food_pack)
target_compile_definitions(nutrition_tests PRIVATE TVL_FOOD_PACK_ROOT="${TVL_FOOD_PACK_ROOT}")
