# Fuzz targets (libFuzzer). Only in a build configured with -DHALVEX_FUZZ=ON
# and clang; scripts/test.sh --sanitize fuzz does that in build-fuzz/.
#
# halvex_add_fuzzer(<name> SOURCES <files...> [LIBS <targets...>] [DICT <file>])
# One target in fuzz/<name>.cpp style: LLVMFuzzerTestOneInput over the
# parser. DICT names a libFuzzer dictionary (fuzz/<name>.dict, tokens of a
# text format) that the fuzzing run uses. Its inputs live beside it in the
# repository:
#   fuzz/corpus/<name>/       seed inputs, read only
#   fuzz/regressions/<name>/  inputs that once crashed, each run once
# Two CTest tests (label "fuzz"): <name>.regressions runs every kept input
# once; <name>.run fuzzes for HALVEX_FUZZ_SECONDS from the seeds, writing new
# inputs to a working corpus in the build folder, never to the repository.
set(HALVEX_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz target runs under CTest")

if(HALVEX_FUZZ AND NOT TARGET halvex_fuzzers)
  add_custom_target(halvex_fuzzers)
endif()

function(halvex_add_fuzzer name)
  cmake_parse_arguments(F "" "DICT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(halvex_fuzzers ${name})

  set(seeds ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  set(kept ${PROJECT_SOURCE_DIR}/fuzz/regressions/${name})
  set(work ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${work})
  set(env "LANG=C.UTF-8;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen;HALVEX_HOME=${CMAKE_BINARY_DIR}/fuzz-home")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-home)

  file(GLOB kept_inputs ${kept}/*)
  if(kept_inputs)
    add_test(NAME ${name}.regressions COMMAND ${name} -error_exitcode=1 ${kept_inputs})
    set_tests_properties(${name}.regressions PROPERTIES LABELS fuzz ENVIRONMENT "${env}"
                         SKIP_RETURN_CODE 77)
  endif()
  set(dict)
  if(F_DICT)
    set(dict -dict=${CMAKE_CURRENT_SOURCE_DIR}/${F_DICT})
  endif()
  add_test(NAME ${name}.run
           COMMAND ${name} -max_total_time=${HALVEX_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -error_exitcode=1
                   -print_final_stats=1 ${dict} ${work} ${seeds})
  # 77: a target that needs a network namespace of its own and may not make one;
  # a finding exits with 1 (libFuzzer's own default, 77, would read as skipped).
  set_tests_properties(${name}.run PROPERTIES LABELS fuzz ENVIRONMENT "${env}"
                       TIMEOUT 600 SKIP_RETURN_CODE 77)
endfunction()
