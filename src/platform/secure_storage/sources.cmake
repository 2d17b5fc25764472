# --- platform/secure_storage: the system keychain behind the SecureStorage interface -------------------------------
add_library(tvl_secure_storage STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/secure_storage/secure_storage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/secure_storage/secure_storage.h
)
target_include_directories(tvl_secure_storage PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tvl_secure_storage PUBLIC Qt6::Core PRIVATE qt6keychain)
# On Linux the keychain lives on the session bus; when a job fails without saying why, the bus is asked whether
# there is a keychain service on it at all.
if(UNIX AND NOT APPLE)
  find_package(Qt6 REQUIRED COMPONENTS DBus)
  target_link_libraries(tvl_secure_storage PRIVATE Qt6::DBus)
  target_compile_definitions(tvl_secure_storage PRIVATE TVL_KEYCHAIN_ON_SESSION_BUS=1)
endif()
