file(GLOB_RECURSE TVL_FEATURE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/*_tests.cpp)
# The backup and data-export cards have a binary of their own that needs only the settings screens.
list(FILTER TVL_FEATURE_TEST_SOURCES EXCLUDE REGEX "(backup|data_export)_card_tests\\.cpp$")
add_area_test(NAME data_cards_tests SOURCES features/settings/backup_card_tests.cpp
              features/settings/data_export_card_tests.cpp LIBS tvl_features_settings)
target_compile_definitions(data_cards_tests PRIVATE TVL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_area_test(NAME features_tests SOURCES ${TVL_FEATURE_TEST_SOURCES} LIBS ${TVL_FEATURE_LIBRARIES} tvl_app)
