# GoogleTest and the test programs: one program per source folder, built from
# its *_test.cpp files and the shared helpers in testdestek/.
enable_testing()

if(CMAKE_CROSSCOMPILING)
  # Debian ships GoogleTest's sources; the cross build compiles them itself.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(GTEST_HEDEF gtest)
else()
  find_package(GTest REQUIRED)
  set(GTEST_HEDEF GTest::gtest)
endif()

kaynaklar(testdestek TESTDESTEK_SRC)
add_library(testdestek STATIC ${TESTDESTEK_SRC})
target_link_libraries(testdestek PUBLIC ${GTEST_HEDEF} ortak)
# Tests find the sources and the built programs here; under Wine the Linux
# file system is the drive Z:.
set(_surucu "")
if(CMAKE_CROSSCOMPILING)
  set(_surucu "Z:")
endif()
target_compile_definitions(testdestek PUBLIC
  KAYNAK_DIZINI="${_surucu}${CMAKE_SOURCE_DIR}"
  DERLEME_DIZINI="${_surucu}${CMAKE_BINARY_DIR}"
  PROGRAM_DIZINI="${_surucu}${CMAKE_BINARY_DIR}/bin"
  EXE_UZANTISI="${CMAKE_EXECUTABLE_SUFFIX}")

set(TEST_SONUC ${CMAKE_BINARY_DIR}/test-sonuc)
file(MAKE_DIRECTORY ${TEST_SONUC})
# Under Wine the Linux file system is the drive Z:.
set(TEST_SONUC_HEDEF ${TEST_SONUC})
if(CMAKE_CROSSCOMPILING)
  set(TEST_SONUC_HEDEF Z:${TEST_SONUC})
endif()

# test_programi(<name> <folder> <libraries...>)
function(test_programi ad klasor)
  testler(${klasor} _kaynak)
  if(NOT _kaynak)
    return()
  endif()
  add_executable(${ad} ${_kaynak})
  target_link_libraries(${ad} PRIVATE ${ARGN} testdestek ${GTEST_HEDEF} uyari)
  if(CMAKE_CROSSCOMPILING)
    # Test programs keep a console so that their output reaches ctest.
    target_link_options(${ad} PRIVATE -mconsole)
  endif()
  add_test(NAME ${ad} COMMAND ${ad} --gtest_output=xml:${TEST_SONUC_HEDEF}/${ad}.xml
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${ad} PROPERTIES TIMEOUT 1200)
endfunction()

test_programi(ortak_test internal/ortak ortak)
test_programi(koruma_test internal/koruma koruma)
test_programi(baslatici_test cmd/baslatici baslatici_lib)
if(TARGET baslatici_test)
  add_dependencies(baslatici_test baslatici)
  if(TARGET sahte_program)
    add_dependencies(baslatici_test sahte_program)
  endif()
endif()

# A stand-in game for the guard's end-to-end tests (testdestek/sahte_oyun).
add_executable(SahteOyun ${CMAKE_SOURCE_DIR}/testdestek/sahte_oyun/sahte_oyun.cpp)
if(WIN32)
  target_link_options(SahteOyun PRIVATE -mwindows -static)
endif()
if(TARGET baslatici_test)
  add_dependencies(baslatici_test SahteOyun)
endif()

# Each tool may add its own tests in its CMakeLists.txt with test_programi.

# The interface page in a real browser (native builds only): node drives
# Debian's chromium through playwright-core, against a fake status endpoint
# and against the built launcher. The sanitizer builds leave it out: the page
# does not change with them and a run takes minutes.
if(NOT CMAKE_CROSSCOMPILING AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  find_program(NODE_PROGRAMI node)
  if(NODE_PROGRAMI)
    add_test(NAME sayfa_test COMMAND ${NODE_PROGRAMI} ${CMAKE_SOURCE_DIR}/cmd/baslatici/sayfa_test/calistir.mjs)
    set_tests_properties(sayfa_test PROPERTIES TIMEOUT 900
      ENVIRONMENT "SAYFA_PROGRAM=$<TARGET_FILE:baslatici>;SAYFA_CIKTI=${CMAKE_BINARY_DIR}")
  else()
    message(WARNING "node bulunamadi; sayfa testi eklenmedi")
  endif()
endif()
