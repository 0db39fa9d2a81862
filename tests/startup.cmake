# The test of the start-up runs the real program (one Kapparo per preferences folder).
target_compile_definitions(tst_startup PRIVATE KAPPARO_EXECUTABLE="$<TARGET_FILE:kapparo>")
add_dependencies(tst_startup kapparo)
