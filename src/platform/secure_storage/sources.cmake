# --- platform/secure_storage: the system keychain behind the SecureStorage interface -------------------------------
add_library(tvl_secure_storage STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/secure_storage/secure_storage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/secure_storage/secure_storage.h
)
target_include_directories(tvl_secure_storage PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tvl_secure_storage PUBLIC Qt6::Core PRIVATE qt6keychain)
