add_area_test(NAME food_library_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/data/food_library/food_library_tests.cpp
              LIBS tvl_food_library)
