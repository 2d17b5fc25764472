add_area_test(NAME platform_tests SOURCES
  platform/clock/clock_tests.cpp
  platform/crypto/sha256_tests.cpp
  platform/services/confirmation_dialog_tests.cpp
  platform/services/file_dialog_start_tests.cpp
  platform/services/file_dialog_screenshot_tests.cpp
  platform/futures_tests.cpp
  LIBS tvl_platform tvl_platform_services)
