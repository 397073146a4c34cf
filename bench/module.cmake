add_executable(bench_module ${CMAKE_CURRENT_SOURCE_DIR}/module_bench.cpp)
target_link_libraries(bench_module PRIVATE vt_ring_window vt_ring_pictures benchmark::benchmark)
