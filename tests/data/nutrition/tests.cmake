# The nutrition data: the shipped food pack, library food copies, food search, the template catalogue, macro
# targets, the week of totals, water, fasting, recipes, the diary, diet plans, shopping lists, meal search and the stock list.
add_area_test(NAME nutrition_tests SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/library_fixture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/library_fixture.h
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/food_pack_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/library_food_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/food_search_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/diet_plan_template_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/diary_week_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/water_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/fasting_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/recipe_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/diary_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/inventory_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/diet_plan_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/grocery_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/meal_search_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/own_foods.h
  LIBS tvl_data tvl_food_library)
add_dependencies(nutrition_tests tvl_food_pack)
