# --- data: repositories and packaged content, part of the data layer ----------------------------------------------
file(GLOB TVL_REPOSITORY_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/data/repositories/*/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/data/repositories/*/*.h
     ${CMAKE_CURRENT_SOURCE_DIR}/data/seed/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/data/seed/*.h
     ${CMAKE_CURRENT_SOURCE_DIR}/data/backup/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/data/backup/*.h
     ${CMAKE_CURRENT_SOURCE_DIR}/data/transfer/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/data/transfer/*.h
     ${CMAKE_CURRENT_SOURCE_DIR}/data/security/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/data/security/*.h)
target_sources(tvl_data PRIVATE ${TVL_REPOSITORY_SOURCES})
target_link_libraries(tvl_data PUBLIC tvl_domain tvl_theme tvl_secure_storage tvl_zip Qt6::Gui Qt6::Concurrent PRIVATE PkgConfig::ARGON2)
