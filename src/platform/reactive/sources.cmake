add_library(tvl_reactive STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/reactive/async_value.h
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/reactive/provider.h
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/reactive/provider_scope.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/reactive/provider_scope.h
)
target_link_libraries(tvl_reactive PUBLIC tvl_platform)
