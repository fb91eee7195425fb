# The workbench's benchmarks: the memory view redrawn after each key, and the board's run speed.
add_executable(workbench_bench ${CMAKE_CURRENT_LIST_DIR}/workbench_bench.cpp)
target_link_libraries(workbench_bench PRIVATE quarn_workbench benchmark::benchmark_main)
