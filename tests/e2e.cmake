# The end-to-end tests of the real executable run in a build whose servers are the sample feed on
# one fixed local port (tools/test configures its sanitizer build so); other builds leave them out.
if(KAPPARO_FORECAST_BASE_URL MATCHES "^http://127\\.0\\.0\\.1:([0-9]+)$"
   AND KAPPARO_OUTAGE_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL
   AND KAPPARO_UPDATE_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL
   AND EXISTS ${CMAKE_SOURCE_DIR}/tools/feed)
  # Each has its own display and session bus; the leak check of the real executable stays on.
  add_test(NAME e2e_smoke
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e.sh $<TARGET_FILE:kapparo>
                   $<TARGET_FILE:kapparo_feed> $<TARGET_FILE:fake_notification_service>
                   ${CMAKE_MATCH_1} ${CMAKE_BINARY_DIR}/e2e)
  set_tests_properties(e2e_smoke PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
  # A desktop without a tray: the main window is the way in, and closing it ends the program.
  add_test(NAME e2e_notray
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/notray_e2e.sh $<TARGET_FILE:kapparo>
                   $<TARGET_FILE:kapparo_feed> $<TARGET_FILE:fake_notification_service>
                   ${CMAKE_MATCH_1} ${CMAKE_BINARY_DIR}/e2e-notray)
  set_tests_properties(e2e_notray PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
  # A tray on D-Bus (a watcher of our own standing for the panel), there first or coming late.
  add_test(NAME e2e_sni
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sni_e2e.sh $<TARGET_FILE:kapparo>
                   $<TARGET_FILE:kapparo_feed> $<TARGET_FILE:fake_notification_service>
                   ${CMAKE_MATCH_1} ${CMAKE_BINARY_DIR}/e2e-sni)
  set_tests_properties(e2e_sni PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
  # A Wayland session: headless sway, its bar as the tray.
  add_test(NAME e2e_wayland
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wayland_e2e.sh $<TARGET_FILE:kapparo>
                   $<TARGET_FILE:kapparo_feed> $<TARGET_FILE:fake_notification_service>
                   ${CMAKE_MATCH_1} ${CMAKE_BINARY_DIR}/e2e-wayland)
  set_tests_properties(e2e_wayland PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
  # Every area, when the areas' files and pages are on the feed too.
  if(KAPPARO_AREA_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL)
    add_test(NAME e2e_areas
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/areas_e2e.sh $<TARGET_FILE:kapparo>
                     $<TARGET_FILE:kapparo_feed> $<TARGET_FILE:fake_notification_service>
                     ${CMAKE_MATCH_1} ${KAPPARO_FIXTURES_DIR} ${CMAKE_BINARY_DIR}/e2e-areas)
    set_tests_properties(e2e_areas PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  endif()
  # On a fixed day's clock, when the areas, the reserve download and the prices are on the feed
  # too: the scripts' queries, alone and beside the running program.
  if(KAPPARO_AREA_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL
     AND KAPPARO_OCCTO_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL
     AND KAPPARO_JEPX_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL)
    add_test(NAME e2e_status
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/status_e2e.sh $<TARGET_FILE:kapparo>
                     $<TARGET_FILE:kapparo_feed> $<TARGET_FILE:fake_notification_service>
                     ${CMAKE_MATCH_1} ${KAPPARO_FIXTURES_DIR} ${CMAKE_BINARY_DIR}/e2e-status)
    set_tests_properties(e2e_status PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
    # The running program across midnight in Japan, the program and the feed on one clock.
    add_test(NAME e2e_midnight
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/midnight_e2e.sh $<TARGET_FILE:kapparo>
                     $<TARGET_FILE:kapparo_feed> $<TARGET_FILE:fake_notification_service>
                     ${CMAKE_MATCH_1} ${CMAKE_BINARY_DIR}/e2e-midnight)
    set_tests_properties(e2e_midnight PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
  endif()
endif()
