# The end-to-end tests of the real executable run in a build whose servers are the sample feed on
# one fixed local port (tools/test configures its sanitizer build so); other builds leave them out.
if(KAPPARO_FORECAST_BASE_URL MATCHES "^http://127\\.0\\.0\\.1:([0-9]+)$"
   AND KAPPARO_OUTAGE_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL
   AND KAPPARO_UPDATE_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL
   AND EXISTS ${CMAKE_SOURCE_DIR}/tools/feed)
  # Each has its own display and session bus; the leak check of the real executable stays on.
  kapparo_e2e_test(e2e_smoke e2e.sh 180 ${CMAKE_MATCH_1} e2e)
  # A desktop without a tray: the main window is the way in, and closing it ends the program.
  kapparo_e2e_test(e2e_notray notray_e2e.sh 120 ${CMAKE_MATCH_1} e2e-notray)
  # A tray on D-Bus (a watcher of our own standing for the panel), there first or coming late.
  kapparo_e2e_test(e2e_sni sni_e2e.sh 180 ${CMAKE_MATCH_1} e2e-sni)
  # A Wayland session: headless sway, its bar as the tray.
  kapparo_e2e_test(e2e_wayland wayland_e2e.sh 180 ${CMAKE_MATCH_1} e2e-wayland)
  # Every area, when the areas' files and pages are on the feed too.
  if(KAPPARO_AREA_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL)
    kapparo_e2e_test(e2e_areas areas_e2e.sh 300 ${CMAKE_MATCH_1} e2e-areas ${KAPPARO_FIXTURES_DIR})
  endif()
  # On a fixed day's clock, when the areas, the reserve download and the prices are on the feed
  # too: the scripts' queries, alone and beside the running program.
  if(KAPPARO_AREA_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL
     AND KAPPARO_OCCTO_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL
     AND KAPPARO_JEPX_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL)
    kapparo_e2e_test(e2e_status status_e2e.sh 180 ${CMAKE_MATCH_1} e2e-status ${KAPPARO_FIXTURES_DIR})
    # The running program across midnight in Japan, the program and the feed on one clock.
    kapparo_e2e_test(e2e_midnight midnight_e2e.sh 240 ${CMAKE_MATCH_1} e2e-midnight)
    # A night's sleep: the clock jumps to the morning and logind (a fake, on a bus of its own)
    # says the machine woke; the morning's figures come at once.
    kapparo_e2e_test(e2e_wake wake_e2e.sh 240 ${CMAKE_MATCH_1} e2e-wake)
    # A plan and a low line on the user's price: the crossing said once, across a refresh and a
    # restart.
    kapparo_e2e_test(e2e_plan plan_e2e.sh 180 ${CMAKE_MATCH_1} e2e-plan)
  endif()
endif()
