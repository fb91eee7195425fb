# The engine against the bare interpreter the project measures it by: that interpreter is built here
# with the same compiler and flags as the kit, and one program runs both on the same words.
set(QUARN_BARE_BENCH_DIR ${CMAKE_SOURCE_DIR}/../shared/bench)
if(EXISTS ${QUARN_BARE_BENCH_DIR}/bare.cpp AND EXISTS ${QUARN_BARE_BENCH_DIR}/loop.words)
  add_executable(bare_interpreter ${QUARN_BARE_BENCH_DIR}/bare.cpp)
  add_executable(engine_ratio_bench ${CMAKE_CURRENT_LIST_DIR}/engine_ratio_bench.cpp)
  target_link_libraries(engine_ratio_bench PRIVATE quarn_core)
  target_compile_definitions(engine_ratio_bench PRIVATE
                             QUARN_BARE_INTERPRETER="$<TARGET_FILE:bare_interpreter>"
                             QUARN_LOOP_WORDS="${QUARN_BARE_BENCH_DIR}/loop.words")
  file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/engine_ratio_bench.left-out)
else()
  # `make bench` says so, where the configure step's own message goes unseen.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/engine_ratio_bench.left-out
       "engine_ratio_bench is left out: it needs the bare interpreter ${QUARN_BARE_BENCH_DIR}/bare.cpp "
       "and its program loop.words, which are not beside this checkout\n")
endif()
