# The linker's benchmark: records read per second when linking a generated program from files and
# a library.
add_executable(linker_bench ${CMAKE_CURRENT_LIST_DIR}/linker_bench.cpp)
target_link_libraries(linker_bench PRIVATE quarn_linker benchmark::benchmark_main)
