add_area_test(NAME secure_storage_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/secure_storage/keychain_storage_tests.cpp
  LIBS tvl_secure_storage qt6keychain)
