# The simulator program's own costs beside the engine: loading a full program and showing screens.
add_executable(quarnemu_bench ${CMAKE_CURRENT_LIST_DIR}/quarnemu_bench.cpp)
target_link_libraries(quarnemu_bench PRIVATE quarn_simulator benchmark::benchmark_main)
