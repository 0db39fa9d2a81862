# The tray watch's X11 side needs an X display: tst_menubar's test of it runs again on one of
# its own, with trayer as the XEmbed tray.
if(TEST tst_menubar)
  add_test(NAME tst_menubar_x11
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/under_xvfb.sh $<TARGET_FILE:tst_menubar>
                   watchSeesTheXEmbedTray)
  set_tests_properties(tst_menubar_x11 PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=C.UTF-8" TIMEOUT 120)
endif()
