# The build's server addresses reach the program: core/Endpoints.cpp built against the header the
# build generates (cmake/Endpoints.h.in), with a value of its own in every variable, so that a
# variable dropped on the way shows in the quick suite and not only in a build pointed at the feed.
function(kapparo_endpoints_probe_header folder)
  set(KAPPARO_FORECAST_BASE_URL "http://forecast.probe:8001")
  set(KAPPARO_OUTAGE_BASE_URL "http://outage.probe:8002")
  set(KAPPARO_UPDATE_BASE_URL "http://update.probe:8003")
  set(KAPPARO_AREA_BASE_URL "https://area.probe:8004")
  set(KAPPARO_OCCTO_BASE_URL "https://reserve.probe:8005")
  set(KAPPARO_JEPX_BASE_URL "https://price.probe:8006")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/Endpoints.h.in ${folder}/kapparo/BuildEndpoints.h @ONLY)
endfunction()
kapparo_endpoints_probe_header(${CMAKE_CURRENT_BINARY_DIR}/endpoints_probe_header)
add_executable(endpoints_probe ${CMAKE_SOURCE_DIR}/core/Endpoints.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/endpoints_probe.cpp)
target_include_directories(endpoints_probe BEFORE PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/endpoints_probe_header
                                                          ${CMAKE_SOURCE_DIR})
target_link_libraries(endpoints_probe PRIVATE Qt6::Core Qt6::Test)
add_test(NAME endpoints_probe COMMAND endpoints_probe)
