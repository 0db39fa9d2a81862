# The forecast window's web engine refuses to start as root with its sandbox; tests only.
set_property(TEST tst_windows APPEND PROPERTY ENVIRONMENT "QTWEBENGINE_DISABLE_SANDBOX=1")
