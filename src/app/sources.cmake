# --- app and features: the window, the shell, the screens -----------------------------------------------------------
file(GLOB_RECURSE TVL_APP_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/app/*.h
     ${CMAKE_CURRENT_SOURCE_DIR}/features/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/features/*.h)
add_library(tvl_app STATIC ${TVL_APP_SOURCES})
target_include_directories(tvl_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tvl_app PUBLIC tvl_data tvl_ui tvl_food_library Qt6::Widgets Qt6::Concurrent Qt6::PrintSupport
                      PkgConfig::ARGON2 qt6keychain)
target_precompile_headers(tvl_app PRIVATE ${TVL_PCH_HEADERS} <QWidget> <QPainter>)
target_link_libraries(tarvolin PRIVATE tvl_app)
target_compile_definitions(tvl_app PRIVATE TVL_SOURCE_ASSET_ROOT="${PROJECT_SOURCE_DIR}")
