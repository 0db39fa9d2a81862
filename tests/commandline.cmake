# The real program answers --help, --version and unknown options without a window or a file.
add_test(NAME commandline COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/commandline.sh $<TARGET_FILE:kapparo>)
set_tests_properties(commandline PROPERTIES TIMEOUT 120)
