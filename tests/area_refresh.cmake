# The forecast window's web engine refuses to start as root with its sandbox; tests only.
set_property(TEST tst_area_refresh APPEND PROPERTY ENVIRONMENT "QTWEBENGINE_DISABLE_SANDBOX=1")
# It opens the forecast window: the same AddressSanitizer exception as the test of the windows.
if(KAPPARO_SANITIZE)
  set_property(TEST tst_area_refresh APPEND PROPERTY ENVIRONMENT_MODIFICATION
               "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")
endif()
