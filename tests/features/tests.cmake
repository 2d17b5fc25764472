file(GLOB_RECURSE TVL_FEATURE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/*_tests.cpp)
# The training screens have a binary of their own, linked without the other areas and the app.
list(FILTER TVL_FEATURE_TEST_SOURCES EXCLUDE REGEX "/features/training/")
add_area_test(NAME features_tests SOURCES ${TVL_FEATURE_TEST_SOURCES} LIBS ${TVL_FEATURE_LIBRARIES} tvl_app)
file(GLOB_RECURSE TVL_TRAINING_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/training/*_tests.cpp)
if(TVL_TRAINING_TEST_SOURCES)
  add_area_test(NAME training_tests SOURCES ${TVL_TRAINING_TEST_SOURCES} LIBS tvl_features_training
                tvl_features_common)
endif()
