# The supply alert of the real executable on the sample feed's tight day, in a build whose
# servers, areas and reserve download are all the feed on one local port (tools/test's asan build).
if(KAPPARO_FORECAST_BASE_URL MATCHES "^http://127\\.0\\.0\\.1:([0-9]+)$"
   AND KAPPARO_AREA_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL
   AND KAPPARO_OCCTO_BASE_URL STREQUAL KAPPARO_FORECAST_BASE_URL
   AND EXISTS ${CMAKE_SOURCE_DIR}/tools/feed)
  kapparo_e2e_test(e2e_supply supply_e2e.sh 180 ${CMAKE_MATCH_1} e2e-supply)
endif()
