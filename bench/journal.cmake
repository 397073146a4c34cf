# Benchmarks of the lecturer's journal: loading a big Report folder, filtering and sorting.
add_executable(bench_journal ${CMAKE_CURRENT_LIST_DIR}/journal_bench.cpp)
target_link_libraries(bench_journal PRIVATE journal_core benchmark::benchmark)
