# Tests that make no home of their own use this one: its install.ini switches
# LAN search and discovery by broadcast and multicast off, so no test ever
# sends either.
set(HALVEX_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
if(NOT EXISTS ${HALVEX_TEST_HOME}/install.ini)
  file(WRITE ${HALVEX_TEST_HOME}/install.ini "[LanSearch]\nBroadcast=false\nMulticast=false\n")
  file(CHMOD ${HALVEX_TEST_HOME}/install.ini PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
set(HALVEX_TEST_ENV "LANG=C.UTF-8;LC_ALL=C.UTF-8;HALVEX_HOME=${HALVEX_TEST_HOME}")

# The labels of a test program defined in the current folder and linked with
# `libs`: the given ones (or "unit"), plus "library" for the library's own
# tests (tests/client, sdk, devsim, platform), "e2e" for the end-to-end tests
# (tests/e2e) and "site" for the program's tests that drive the real library
# and the simulated devices (tests/app, linked with the simulator). The
# sanitizer builds run the "library", "e2e" and "site" labels.
function(halvex_test_labels out libs)
  set(labels unit)
  if(ARGN)
    set(labels ${ARGN})
  endif()
  file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  if(area MATCHES "^(client|sdk|devsim|platform)(/|$)")
    list(APPEND labels library)
  elseif(area MATCHES "^e2e(/|$)")
    list(APPEND labels e2e)
  elseif(area MATCHES "^app(/|$)" AND libs MATCHES
         "(^|;)(halvex_devsim|halvex_devsim_test_support|halvex_live_video_test_support|halvex_e2e_support)(;|$)")
    list(APPEND labels site)
  endif()
  set(${out} ${labels} PARENT_SCOPE)
endfunction()

# Puts a test program with the "library" or "e2e" label, and under
# AddressSanitizer also one with the "site" label, into halvex_sanitized_tests,
# the target the sanitizer builds build.
function(halvex_sanitized_test_program name labels)
  set(sanitized "library|e2e")
  if(HALVEX_SANITIZE STREQUAL "address")
    set(sanitized "library|e2e|site")
  endif()
  if(TARGET halvex_sanitized_tests AND labels MATCHES "(^|;)(${sanitized})(;|$)")
    add_dependencies(halvex_sanitized_tests ${name})
  endif()
endfunction()

# One test program: the sources, the main (halvex_test_main or
# halvex_test_main_gui), the libraries under test and GoogleTest.
function(_halvex_test_executable name main sources libs)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${main} ${libs} halvex_test_support GTest::gtest GTest::gmock)
endfunction()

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
  set(main halvex_test_main)
  if(T_GUI)
    set(main halvex_test_main_gui)
  endif()
  _halvex_test_executable(${name} ${main} "${T_SOURCES}" "${T_LIBS}")
  halvex_test_labels(labels "${T_LIBS}" ${T_LABELS})
  halvex_sanitized_test_program(${name} "${labels}")
  # The properties go on the discovered tests from a script CTest reads after
  # the discovery: passed through gtest_discover_tests, list values (the
  # environment, several labels) would be split into separate arguments.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS)
  set(properties ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${properties}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;${HALVEX_TEST_ENV}]==]\n"
    "    LABELS [==[${labels}]==]\n"
    "    TIMEOUT 300)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()

# halvex_add_xvfb_test(<name> SOURCES <files...> LIBS <targets...> [LABELS ...] [SCREEN WxHxD])
# A GUI test executable that needs a real window system: CTest runs it whole
# (one CTest test) through scripts/with-xvfb.sh, under a private Xvfb with
# xcompmgr. Without Xvfb it reports skipped. Screenshots go to
# HALVEX_SCREENSHOT_DIR (build/screenshots).
function(halvex_add_xvfb_test name)
  if(NOT HALVEX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "SCREEN" "SOURCES;LIBS;LABELS" ${ARGN})
  _halvex_test_executable(${name} halvex_test_main_gui "${T_SOURCES}" "${T_LIBS}")
  set(screen)
  if(T_SCREEN)
    set(screen --screen ${T_SCREEN})
  endif()
  halvex_test_labels(labels "${T_LIBS}" ${T_LABELS})
  if(NOT T_LABELS)
    list(TRANSFORM labels REPLACE "^unit$" xvfb)
  endif()
  halvex_sanitized_test_program(${name} "${labels}")
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh ${screen} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    SKIP_RETURN_CODE 77
    ENVIRONMENT "${HALVEX_TEST_ENV};HALVEX_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots"
    LABELS "${labels}"
    TIMEOUT 300)
endfunction()
