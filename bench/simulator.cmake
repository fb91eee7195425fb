# The processor's benchmark: simulated instructions per host second on a signal-processing loop.
add_executable(simulator_bench ${CMAKE_CURRENT_LIST_DIR}/simulator_bench.cpp)
target_link_libraries(simulator_bench PRIVATE quarn_core benchmark::benchmark_main)
