# halvex_add_test(<name> [GUI] SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable; each of its tests becomes a CTest test. The main
# creates a QCoreApplication (a QApplication with GUI). Every test runs
# headless (offscreen Qt) with a UTF-8 locale; tests that need an application
# directory make a temporary one (TempHome in tests/support).
function(halvex_add_test name)
  if(NOT HALVEX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE halvex_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE halvex_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} halvex_test_support GTest::gtest GTest::gmock)
  set(labels unit)
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8"
      LABELS "${labels}"
      TIMEOUT 300)
endfunction()
