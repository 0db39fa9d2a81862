# The chart window's test looks into the chart that the chart module draws.
if(TARGET tst_chart AND TARGET Qt6::Charts)
  target_link_libraries(tst_chart PRIVATE Qt6::Charts)
endif()
