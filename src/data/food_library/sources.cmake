# The packaged food library: reads the pack manifest and assembles the library file from its chunks.
add_library(tvl_food_library STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/data/food_library/food_library.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/food_library/food_library.h
)
target_link_libraries(tvl_food_library PUBLIC tvl_platform Qt6::Core)
# The identifiers of library foods and their copying into the user's tables work on the database.
target_sources(tvl_data PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/data/food_library/library_food_cache.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/food_library/library_food_cache.h
  ${CMAKE_CURRENT_SOURCE_DIR}/data/food_library/library_food_id.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/food_library/library_food_id.h
  ${CMAKE_CURRENT_SOURCE_DIR}/data/food_library/library_schema.h
)

# The food library pack, built from the USDA data in data/food into the build tree, where the program finds it
# (TVL_BUILD_FOOD_PACK_ROOT). The manifest is written last, so it stands for the whole pack.
set(TVL_FOOD_PACK_ROOT ${PROJECT_BINARY_DIR}/food_pack)
set(TVL_FOOD_PACK_ROOT ${TVL_FOOD_PACK_ROOT} PARENT_SCOPE)  # the tests read the same pack
set(TVL_FOOD_PACK_DIR ${TVL_FOOD_PACK_ROOT}/assets/food_packs)
set(TVL_FOOD_PACK_MANIFEST ${TVL_FOOD_PACK_DIR}/usda_complete.tvlfoodpack.manifest.json)
set(TVL_FOOD_PACK_BUILDER ${PROJECT_SOURCE_DIR}/tools/food_pack/build_food_pack.py)
set(TVL_FOOD_PACK_CROSSWALK ${PROJECT_SOURCE_DIR}/tools/food_pack/template_food_crosswalk.csv)
set(TVL_FOOD_DATA_DIR ${PROJECT_SOURCE_DIR}/data/food/usda-sr24)
set(TVL_FOOD_DATA)
foreach(table food food_category food_nutrient food_portion measure_unit nutrient)
  list(APPEND TVL_FOOD_DATA ${TVL_FOOD_DATA_DIR}/${table}.csv.gz)
endforeach()
add_custom_command(
  OUTPUT ${TVL_FOOD_PACK_MANIFEST}
  COMMAND Python3::Interpreter ${TVL_FOOD_PACK_BUILDER} --input ${TVL_FOOD_DATA_DIR}
          --crosswalk ${TVL_FOOD_PACK_CROSSWALK} --out ${TVL_FOOD_PACK_DIR} --name usda_sr24
  DEPENDS ${TVL_FOOD_PACK_BUILDER} ${TVL_FOOD_PACK_CROSSWALK} ${TVL_FOOD_DATA}
  COMMENT "Building the food library pack"
  VERBATIM)
add_custom_target(tvl_food_pack ALL DEPENDS ${TVL_FOOD_PACK_MANIFEST})
