# --- domain: plain calculations (no widgets, no SQL) ---------------------------------------------------------------
file(GLOB_RECURSE TVL_DOMAIN_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/domain/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/domain/*.h)
add_library(tvl_domain STATIC ${TVL_DOMAIN_SOURCES})
target_include_directories(tvl_domain PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# Qt Gui for the before-and-after picture, drawn into an image off the UI thread; no widgets.
target_link_libraries(tvl_domain PUBLIC tvl_platform Qt6::Gui Qt6::Concurrent)
tvl_use_pch(tvl_domain)
