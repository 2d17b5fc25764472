# --- platform/services: the desktop's services (browser, file dialogs, keychain, printing, questions) -------------
add_library(tvl_platform_services STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/services/platform_services.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/services/platform_services.h
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/services/scripted_platform_services.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/services/scripted_platform_services.h
)
target_include_directories(tvl_platform_services PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tvl_platform_services PUBLIC tvl_secure_storage tvl_ui Qt6::Widgets Qt6::PrintSupport)
tvl_use_pch(tvl_platform_services WIDGETS)
