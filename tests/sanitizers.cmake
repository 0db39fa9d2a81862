# The web engine's own code (Chromium) frees some objects through a base of another size, which
# AddressSanitizer reports in any process that opens the forecast window. That one check is off
# for the test of the windows; every other check stays on there, and all stay on elsewhere.
if(KAPPARO_SANITIZE AND TEST tst_windows)
  set_property(TEST tst_windows APPEND PROPERTY ENVIRONMENT_MODIFICATION
               "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")
endif()
