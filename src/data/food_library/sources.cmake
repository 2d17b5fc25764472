# The packaged food library: reads the pack manifest and assembles the library file from its chunks.
add_library(tvl_food_library STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/data/food_library/food_library.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/food_library/food_library.h
)
target_link_libraries(tvl_food_library PUBLIC tvl_platform Qt6::Core)
