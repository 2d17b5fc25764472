# --- state: the provider graph, by area (no widgets) ---------------------------------------------------------------
file(GLOB_RECURSE TVL_STATE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/state/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/state/*.h)
add_library(tvl_state STATIC ${TVL_STATE_SOURCES})
target_include_directories(tvl_state PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tvl_state PUBLIC tvl_data tvl_schema_template tvl_theme tvl_reactive tvl_secure_storage tvl_platform_services
                      tvl_food_library Qt6::Concurrent PRIVATE tvl_build_folders)
tvl_use_pch(tvl_state)
