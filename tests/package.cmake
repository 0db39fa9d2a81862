# The Debian package installs and its program starts from the scratch root it was unpacked into.
add_test(NAME package_deb COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(package_deb PROPERTIES TIMEOUT 300)
