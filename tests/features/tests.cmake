file(GLOB_RECURSE TVL_FEATURE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/*_tests.cpp)
# The backup and data-export cards have a binary of their own that needs only the settings screens.
list(FILTER TVL_FEATURE_TEST_SOURCES EXCLUDE REGEX "(backup|data_export)_card_tests\\.cpp$")
add_area_test(NAME data_cards_tests SOURCES features/settings/backup_card_tests.cpp
              features/settings/data_export_card_tests.cpp LIBS tvl_features_settings)
target_compile_definitions(data_cards_tests PRIVATE TVL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
# The training screens and the body map they draw have a binary of their own, which needs no other area.
file(GLOB_RECURSE TVL_TRAINING_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/training/*_tests.cpp)
list(APPEND TVL_TRAINING_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/features/common/body_map_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_TRAINING_TEST_SOURCES})
# --- Nutrition screens: diet plans with their sheets and print-out, and fasting ---------------------------------
file(GLOB TVL_NUTRITION_PLAN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/nutrition/diet_plan_*_tests.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/features/nutrition/fasting_*_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_NUTRITION_PLAN_TEST_SOURCES})
set(TVL_NUTRITION_SCREEN_TEST_SOURCES ${TVL_NUTRITION_SCREEN_TEST_SOURCES} ${TVL_NUTRITION_PLAN_TEST_SOURCES}
    ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/library_fixture.cpp)
# --- end of the diet plan and fasting block -----------------------------------------------------------------

add_area_test(NAME features_tests SOURCES ${TVL_FEATURE_TEST_SOURCES} LIBS ${TVL_FEATURE_LIBRARIES} tvl_app)
add_area_test(NAME training_tests SOURCES ${TVL_TRAINING_TEST_SOURCES} LIBS tvl_features_training tvl_features_common)
target_compile_definitions(training_tests PRIVATE TVL_FEATURE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/training")

# The nutrition screens have a binary of their own, which needs no other area.
list(REMOVE_DUPLICATES TVL_NUTRITION_SCREEN_TEST_SOURCES)
add_area_test(NAME nutrition_screen_tests SOURCES ${TVL_NUTRITION_SCREEN_TEST_SOURCES}
              LIBS tvl_features_nutrition tvl_features_common)
target_compile_definitions(nutrition_screen_tests PRIVATE
                           TVL_NUTRITION_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/nutrition")
