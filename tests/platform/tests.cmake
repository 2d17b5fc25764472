add_area_test(NAME platform_tests SOURCES
  platform/clock/clock_tests.cpp
  LIBS tvl_platform)
