# --- app: the composition root (window, start-up, root view, shell and navigation) ---------------------------------
file(GLOB_RECURSE TVL_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/app/*.h)
add_library(tvl_app STATIC ${TVL_APP_SOURCES})
target_include_directories(tvl_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tvl_app PUBLIC ${TVL_FEATURE_LIBRARIES} tvl_food_library Qt6::Widgets Qt6::Concurrent)
# The single-instance socket is the program's own on Unix; elsewhere it is Qt's local server.
if(NOT UNIX)
  target_link_libraries(tvl_app PRIVATE Qt6::Network)
endif()
# The session bus is connected to early where the platform has one (Linux and other Unix desktops).
find_package(Qt6 QUIET OPTIONAL_COMPONENTS DBus)
if(TARGET Qt6::DBus)
  target_link_libraries(tvl_app PRIVATE Qt6::DBus)
  target_compile_definitions(tvl_app PRIVATE TVL_HAVE_DBUS)
endif()
tvl_use_pch(tvl_app WIDGETS)
target_link_libraries(tarvolin PRIVATE tvl_app)
add_dependencies(tarvolin tvl_food_pack)
