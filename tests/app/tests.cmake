add_area_test(NAME app_tests SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/app/destinations_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/packaged_content_startup_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/shell_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/single_instance_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/startup_tests.cpp
  LIBS tvl_app)

# The running program in a real X window under Xvfb, saved as pictures under the build tree for a person to look at.
find_program(XVFB_RUN xvfb-run)
add_executable(screenshot_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/screenshot_tests.cpp)
target_link_libraries(screenshot_tests PRIVATE tvl_test_support tvl_app)
target_precompile_headers(screenshot_tests REUSE_FROM tvl_test_support)
if(XVFB_RUN)
  add_test(NAME screenshots COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1200x24" $<TARGET_FILE:screenshot_tests>)
  set_tests_properties(screenshots PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=C.UTF-8;TZ=Europe/Berlin")
else()
  add_test(NAME screenshots COMMAND screenshot_tests)
  set_tests_properties(screenshots PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endif()
