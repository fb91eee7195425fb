# The platform's benchmark: opening names whose case differs from the file's, in an empty folder
# and in a crowded one.
add_executable(platform_bench ${CMAKE_CURRENT_LIST_DIR}/platform_bench.cpp)
target_link_libraries(platform_bench PRIVATE quarn_platform benchmark::benchmark_main)
