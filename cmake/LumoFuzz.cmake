# lumo_add_fuzz_target(<name> SOURCES <files...> LABEL <area> CORPUS <folders or files...>
#                      [LIBS <libs...>] [INCLUDES <dirs...>] [DEPENDS <targets...>])
#
# One fuzz target, two programs from the same sources. The fuzz build (LUMO_FUZZ) links it with
# libFuzzer. A test build links it with our replay main instead and registers it with ctest
# under the area's label: the program runs every file of CORPUS through the target once, so an
# input that once crashed it fails the test again if the fault comes back. DEPENDS names targets
# that make part of the corpus or that the target reads at run time (the sample model).

set(LUMO_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/../fuzz/replay/replay_main.cpp)

# The replay's sanitizer settings: an allocation over 512 MiB fails the run instead of
# succeeding quietly, so a size field that asks for gigabytes is caught like any other crash.
set(LUMO_FUZZ_REPLAY_ENVIRONMENT
    "ASAN_OPTIONS=max_allocation_size_mb=512:allocator_may_return_null=0:${LUMO_TEST_ASAN_OPTIONS}"
    "UBSAN_OPTIONS=print_stacktrace=1")

function(lumo_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;INCLUDES;CORPUS;DEPENDS" ${ARGN})
  if(NOT ARG_SOURCES OR NOT ARG_LABEL OR NOT ARG_CORPUS)
    message(FATAL_ERROR "lumo_add_fuzz_target(${name}): SOURCES, LABEL and CORPUS are required")
  endif()
  if(LUMO_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  elseif(LUMO_TESTS)
    add_executable(${name} ${ARG_SOURCES} ${LUMO_FUZZ_REPLAY_MAIN})
    list(JOIN ARG_CORPUS "|" corpus)
    target_compile_definitions(${name} PRIVATE "LUMO_FUZZ_CORPUS=\"${corpus}\"")
    add_test(NAME ${name}.corpus COMMAND ${name})
    set_tests_properties(${name}.corpus PROPERTIES
      LABELS ${ARG_LABEL}
      ENVIRONMENT "${LUMO_FUZZ_REPLAY_ENVIRONMENT}")
  else()
    return()
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ARG_INCLUDES)
    target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
endfunction()
