# --- features: screens by area. An area sees the kit, the state below it and features/common, never another area.
file(GLOB TVL_FEATURE_AREAS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/features
     ${CMAKE_CURRENT_SOURCE_DIR}/features/*)
list(REMOVE_ITEM TVL_FEATURE_AREAS common)
list(FILTER TVL_FEATURE_AREAS EXCLUDE REGEX "\\.")
set(TVL_FEATURE_LIBRARIES tvl_features_common)

function(tvl_add_feature_area area)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/${area}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/features/${area}/*.h)
  add_library(tvl_features_${area} STATIC ${sources})
  target_include_directories(tvl_features_${area} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(tvl_features_${area} PUBLIC tvl_state tvl_ui Qt6::Widgets Qt6::PrintSupport ${ARGN})
  tvl_use_pch(tvl_features_${area} WIDGETS)
endfunction()

tvl_add_feature_area(common)
foreach(area IN LISTS TVL_FEATURE_AREAS)
  tvl_add_feature_area(${area} tvl_features_common)
  list(APPEND TVL_FEATURE_LIBRARIES tvl_features_${area})
endforeach()
# The feature tests link every area; they are configured from the top level.
set(TVL_FEATURE_LIBRARIES ${TVL_FEATURE_LIBRARIES} PARENT_SCOPE)
# The coach's payment methods show QR codes.
if(TARGET tvl_features_coach)
  target_link_libraries(tvl_features_coach PUBLIC tvl_qr)
endif()
