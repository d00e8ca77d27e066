# Tests of YamaSunucu; included from the root once test_programi exists.
test_programi(yamasunucu_test tools/yamasunucu yamasunucu_lib koruma)
if(TARGET yamasunucu_test)
  # The end-to-end tests run the built server and launcher.
  add_dependencies(yamasunucu_test yamasunucu baslatici)
endif()
