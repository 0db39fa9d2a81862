# Stand-alone fakes of outside services, for tests that run the real executable.
add_executable(fake_notification_service ${CMAKE_CURRENT_SOURCE_DIR}/fakes/fake_notification_service.cpp)
target_link_libraries(fake_notification_service PRIVATE kapparo_testsupport)

if(TARGET tst_notify)
  add_dependencies(tst_notify fake_notification_service)
  target_compile_definitions(tst_notify PRIVATE
    KAPPARO_FAKE_NOTIFICATION_SERVICE="$<TARGET_FILE:fake_notification_service>")
endif()
