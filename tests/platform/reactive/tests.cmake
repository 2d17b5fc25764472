add_area_test(NAME reactive_tests SOURCES platform/reactive/provider_scope_tests.cpp LIBS tvl_reactive)
