# Benchmarks of the module logic's file work. Their yardsticks are POSIX calls (open, pwrite,
# fsync), so they are built where those are.
if(NOT WIN32)
  add_executable(bench_core core_bench.cpp)
  target_link_libraries(bench_core PRIVATE vt_ring_core benchmark::benchmark)
endif()
