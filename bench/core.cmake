# Benchmarks of the module logic's file work. Their yardsticks are POSIX calls (open, pwrite,
# fsync), so they are built where those are.
if(NOT WIN32)
  add_executable(bench_core core_bench.cpp)
  target_link_libraries(bench_core PRIVATE vt_ring_core benchmark::benchmark)
endif()
# One answer through the writer program against the direct append it replaces.
if(NOT WIN32)
  add_executable(bench_writer writer_bench.cpp)
  target_link_libraries(bench_writer PRIVATE vt_ring_core benchmark::benchmark)
  target_compile_definitions(bench_writer PRIVATE ZARENT_WRITER_PATH="$<TARGET_FILE:Zarent_Writer>")
  add_dependencies(bench_writer Zarent_Writer)
endif()
