file(GLOB TVL_REPOSITORY_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/repositories/*_tests.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/data/security/*_tests.cpp)
add_area_test(NAME repository_tests SOURCES ${TVL_REPOSITORY_TEST_SOURCES}
  ${CMAKE_CURRENT_SOURCE_DIR}/data/nutrition/library_fixture.cpp)
