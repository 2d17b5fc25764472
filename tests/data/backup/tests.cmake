# The backup tests need no widgets: they link the data layer and the database fixture alone, not the widget kit
# that the shared support library brings.
add_executable(backup_tests
  data/backup/backup_fixture.cpp data/backup/backup_fixture.h
  data/backup/backup_tests.cpp
  data/backup/zip_archive_tests.cpp
  support/test_main.cpp support/temp_database.cpp support/temp_database.h support/small_disk.cpp support/small_disk.h)
target_include_directories(backup_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(backup_tests PRIVATE tvl_data tvl_schema_template Qt6::Widgets GTest::gtest PkgConfig::LIBZIP)
tvl_add_gtests(backup_tests)

# A backup or restore killed at any moment leaves the data folder whole: old data or new, never a mix.
add_executable(backup_crash_driver data/backup/backup_crash_driver.cpp data/backup/backup_fixture.cpp
               data/backup/backup_fixture.h support/temp_database.cpp support/temp_database.h)
target_include_directories(backup_crash_driver PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(backup_crash_driver PRIVATE tvl_data tvl_schema_template)
add_test(NAME backup_crash
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/data/backup/crash_test.py
          $<TARGET_FILE:backup_crash_driver> --runs 30)
set_tests_properties(backup_crash PROPERTIES TIMEOUT 600)

add_executable(export_tests data/transfer/export_tests.cpp support/test_main.cpp support/temp_database.cpp
               support/temp_database.h)
target_include_directories(export_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(export_tests PRIVATE tvl_data tvl_schema_template Qt6::Widgets GTest::gtest)
if(NOT TVL_LIBZIP_FILE STREQUAL "")
  # A test puts a broken copy of libzip where the loader looks first, under the name the program asks for.
  target_compile_definitions(export_tests PRIVATE TVL_LIBZIP_FILE="${TVL_LIBZIP_FILE}")
endif()
tvl_add_gtests(export_tests)
