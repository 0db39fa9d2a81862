# The sample feed's test starts the feed itself.
if(TARGET tst_feed)
  target_compile_definitions(tst_feed PRIVATE KAPPARO_FEED_BINARY="$<TARGET_FILE:kapparo_feed>")
  add_dependencies(tst_feed kapparo_feed)
endif()
