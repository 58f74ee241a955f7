# The fixtures that tests and benchmarks share: a simulated site in-process
# (SimTestSite), halvex-devsim as a process (E2eSite), H.264 clips (H264Fixture)
# and temporary application folders (TestSupport). Included from the top level
# whenever tests or benchmarks are built, so the benchmarks build without tests.
set(HALVEX_FIXTURES_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(halvex_test_support STATIC
  ${HALVEX_FIXTURES_DIR}/support/TestSupport.cpp ${HALVEX_FIXTURES_DIR}/support/NetnsPeer.cpp)
target_include_directories(halvex_test_support PUBLIC ${HALVEX_FIXTURES_DIR}/support)
target_link_libraries(halvex_test_support PUBLIC Qt5::Core)
if(HALVEX_BUILD_TESTS)
  find_package(GTest REQUIRED)
  target_link_libraries(halvex_test_support PUBLIC GTest::gtest)
endif()

add_library(halvex_devsim_test_support STATIC ${HALVEX_FIXTURES_DIR}/devsim/SimTestSite.cpp)
target_include_directories(halvex_devsim_test_support PUBLIC ${HALVEX_FIXTURES_DIR}/devsim)
target_link_libraries(halvex_devsim_test_support PUBLIC halvex_devsim tessel_util Qt5::Core)

# Clips for the player's tests and benchmarks, made with libx264.
add_library(tovarin_test_fixture STATIC ${HALVEX_FIXTURES_DIR}/sdk/tovarin/H264Fixture.cpp)
target_include_directories(tovarin_test_fixture PUBLIC ${HALVEX_FIXTURES_DIR}/sdk/tovarin)
target_link_libraries(tovarin_test_fixture PUBLIC PkgConfig::FFMPEG halvex_private_frame)

# The shared library through its exports only, against halvex-devsim run as a
# separate process.
add_library(halvex_e2e_support STATIC ${HALVEX_FIXTURES_DIR}/e2e/E2eSite.cpp)
target_include_directories(halvex_e2e_support PUBLIC ${HALVEX_FIXTURES_DIR}/e2e)
target_link_libraries(halvex_e2e_support PUBLIC TesselClient halvex_test_support Qt5::Core Qt5::Network)
target_compile_definitions(halvex_e2e_support PRIVATE HALVEX_DEVSIM_PROGRAM="$<TARGET_FILE:halvex-devsim>")
