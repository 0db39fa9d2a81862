# The supply alert of the real executable on the sample feed's tight day, in a build whose
# servers, areas and reserve download are all the feed on one local port (tools/test's asan build).
if(KAPPARO_FORECAST_BASE_URL MATCHES "^http://127\\.0\\.0\\.1:([0-9]+)$"
   AND KAPPARO_AREA_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL
   AND KAPPARO_OCCTO_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL
   AND EXISTS ${CMAKE_SOURCE_DIR}/tools/feed)
  add_test(NAME e2e_supply
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/supply_e2e.sh $<TARGET_FILE:kapparo>
                   $<TARGET_FILE:kapparo_feed> $<TARGET_FILE:fake_notification_service>
                   ${CMAKE_MATCH_1} ${CMAKE_BINARY_DIR}/e2e-supply)
  set_tests_properties(e2e_supply PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
endif()
