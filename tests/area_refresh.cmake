# The forecast window's web engine refuses to start as root with its sandbox; tests only.
set_property(TEST tst_area_refresh APPEND PROPERTY ENVIRONMENT "QTWEBENGINE_DISABLE_SANDBOX=1")
