file(GLOB_RECURSE TVL_FEATURE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/*_tests.cpp)
# The live workout's screens and the body map they draw have a binary of their own, which needs no other area.
file(GLOB TVL_TRAINING_SCREEN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/training/*_tests.cpp)
list(APPEND TVL_TRAINING_SCREEN_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/features/common/body_map_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_TRAINING_SCREEN_TEST_SOURCES})
add_area_test(NAME features_tests SOURCES ${TVL_FEATURE_TEST_SOURCES} LIBS ${TVL_FEATURE_LIBRARIES} tvl_app)
add_area_test(NAME training_screen_tests SOURCES ${TVL_TRAINING_SCREEN_TEST_SOURCES}
              LIBS tvl_features_training tvl_features_common)
target_compile_definitions(training_screen_tests PRIVATE
                           TVL_FEATURE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/training")
