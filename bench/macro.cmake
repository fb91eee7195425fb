add_executable(macro_bench ${CMAKE_CURRENT_LIST_DIR}/macro_bench.cpp)
target_link_libraries(macro_bench PRIVATE quarn_assembler benchmark::benchmark_main)
