# The plot's benchmarks: a full redraw (Enter, Space and the zoom keys) and a cursor key.
add_executable(plot_bench ${CMAKE_CURRENT_LIST_DIR}/plot_bench.cpp)
target_link_libraries(plot_bench PRIVATE quarn_workbench benchmark::benchmark_main)
