# Tests of YamaSunucu; included from the root once test_programi exists.
test_programi(yamasunucu_test tools/yamasunucu yamasunucu_lib koruma)
if(TARGET yamasunucu_test)
  # The end-to-end tests run the built server and launcher.
  add_dependencies(yamasunucu_test yamasunucu baslatici)
endif()

# The Windows launcher under Wine against the native YamaSunucu: in the Windows
# build this runs the native test program's Wine test, which needs both builds
# (the Linux one is made first).
set(_yerel_test ${CMAKE_SOURCE_DIR}/build/linux/bin/yamasunucu_test)
if(CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX AND EXISTS ${_yerel_test})
  add_test(NAME yamasunucu_wine_test
           COMMAND ${_yerel_test} --gtest_filter=WineTest.*
                   --gtest_output=xml:${TEST_SONUC}/yamasunucu_wine_test.xml
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(yamasunucu_wine_test PROPERTIES TIMEOUT 600 ENVIRONMENT DORVANIX_WINE_TESTI=1)
endif()
