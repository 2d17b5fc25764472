add_area_test(NAME reactive_tests SOURCES
  platform/reactive/provider_scope_tests.cpp
  platform/reactive/family_disposal_tests.cpp
  platform/reactive/consumer_widget_tests.cpp
  LIBS tvl_reactive tvl_ui)
