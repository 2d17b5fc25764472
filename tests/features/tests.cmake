file(GLOB_RECURSE TVL_FEATURE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/*_tests.cpp)
# The backup and data-export cards have a binary of their own that needs only the settings screens.
list(FILTER TVL_FEATURE_TEST_SOURCES EXCLUDE REGEX "(backup|data_export|profile_package)_card_tests\\.cpp$")
add_area_test(NAME data_cards_tests SOURCES features/settings/backup_card_tests.cpp
              features/settings/data_export_card_tests.cpp features/settings/profile_package_card_tests.cpp
              LIBS tvl_features_settings)
# The training screens and the body map they draw have a binary of their own, which needs no other area.
file(GLOB_RECURSE TVL_TRAINING_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/training/*_tests.cpp)
list(APPEND TVL_TRAINING_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/features/common/body_map_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_TRAINING_TEST_SOURCES})
# The nutrition screens have a binary of their own (below).
file(GLOB_RECURSE TVL_NUTRITION_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/nutrition/*_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_NUTRITION_TEST_SOURCES})
# The medical record and lab screens have a binary of their own (at the end).
file(GLOB_RECURSE TVL_HEALTH_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/health/*_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_HEALTH_TEST_SOURCES})
# The Today screen and its layout sheet have a binary of their own, which needs no other area.
file(GLOB_RECURSE TVL_TODAY_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/today/*_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_TODAY_TEST_SOURCES})
# The progress screens and the chart they draw have a binary of their own, which needs no other area.
file(GLOB_RECURSE TVL_PROGRESS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/progress/*_tests.cpp)
list(APPEND TVL_PROGRESS_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/features/common/line_chart_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_PROGRESS_TEST_SOURCES})
# The knowledge screens have a binary of their own, which needs no other area; so has the profile screen, which
# needs only the settings screens.
file(GLOB_RECURSE TVL_KNOWLEDGE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/knowledge/*_tests.cpp)
set(TVL_PROFILE_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/features/settings/profile_screen_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_KNOWLEDGE_TEST_SOURCES} ${TVL_PROFILE_TEST_SOURCES})
add_area_test(NAME knowledge_screen_tests SOURCES ${TVL_KNOWLEDGE_TEST_SOURCES} LIBS tvl_features_knowledge
              tvl_features_common)
add_area_test(NAME profile_screen_tests SOURCES ${TVL_PROFILE_TEST_SOURCES} LIBS tvl_features_settings
              tvl_features_common)
# The reports screens and their document have a binary of their own, which needs no other area.
file(GLOB_RECURSE TVL_REPORTS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/reports/*_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_REPORTS_TEST_SOURCES})
if(TVL_REPORTS_TEST_SOURCES)
  add_area_test(NAME reports_tests SOURCES ${TVL_REPORTS_TEST_SOURCES} LIBS tvl_features_reports tvl_features_common)
endif()
# The feedback a coached person received has a binary of its own, which needs no other area.
file(GLOB_RECURSE TVL_FEEDBACK_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/feedback/*_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_FEEDBACK_TEST_SOURCES})
if(TVL_FEEDBACK_TEST_SOURCES)
  add_area_test(NAME feedback_screen_tests SOURCES ${TVL_FEEDBACK_TEST_SOURCES} LIBS tvl_features_feedback
                tvl_features_common)
endif()
# The page frames, form and print sheets every area builds its screens from have a binary of their own.
set(TVL_COMMON_SCREEN_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/features/common/page_frames_tests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/features/common/form_sheet_tests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/features/common/menu_tests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/features/common/print_sheet_tests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/features/common/toolkit_screenshot_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_COMMON_SCREEN_TEST_SOURCES})
add_area_test(NAME common_screen_tests SOURCES ${TVL_COMMON_SCREEN_TEST_SOURCES} LIBS tvl_features_common)
# The coach workspace's screens have a binary of their own, which needs no other area.
file(GLOB_RECURSE TVL_COACH_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/coach/*_tests.cpp)
list(REMOVE_ITEM TVL_FEATURE_TEST_SOURCES ${TVL_COACH_TEST_SOURCES})
if(TVL_COACH_TEST_SOURCES)
  # The feedback tests open what the coach exported on the receiving side.
  add_area_test(NAME coach_screen_tests SOURCES ${TVL_COACH_TEST_SOURCES} LIBS tvl_features_coach tvl_features_feedback
                tvl_features_common)
endif()
add_area_test(NAME features_tests SOURCES ${TVL_FEATURE_TEST_SOURCES} LIBS ${TVL_FEATURE_LIBRARIES} tvl_app)
add_area_test(NAME today_tests SOURCES ${TVL_TODAY_TEST_SOURCES} LIBS tvl_features_today tvl_features_common)
add_area_test(NAME training_tests SOURCES ${TVL_TRAINING_TEST_SOURCES} LIBS tvl_features_training tvl_features_common)
# --- the nutrition screens: a binary of their own, which needs no other area ---------------------------------------
add_area_test(NAME nutrition_screen_tests SOURCES ${TVL_NUTRITION_TEST_SOURCES}
              ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/library_fixture.cpp LIBS tvl_features_nutrition
              tvl_features_common)
# --- the medical record and the lab screens: a binary of their own, which needs no other area ----------------------
add_area_test(NAME health_screen_tests SOURCES ${TVL_HEALTH_TEST_SOURCES} LIBS tvl_features_health tvl_features_common)
add_area_test(NAME progress_tests SOURCES ${TVL_PROGRESS_TEST_SOURCES} LIBS tvl_features_progress tvl_features_common)
