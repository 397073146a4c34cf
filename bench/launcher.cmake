# Start-up of the launcher window against a bare Qt window (scripts/bench.sh).
add_executable(launcher_window_shown launcher_window_shown.cpp launcher_first_show.h)
target_link_libraries(launcher_window_shown PRIVATE launcher_ui)
add_executable(launcher_bare_window launcher_bare_window.cpp launcher_first_show.h)
target_link_libraries(launcher_bare_window PRIVATE Qt6::Widgets)
add_executable(launcher_startup_bench launcher_startup_bench.cpp)
target_link_libraries(launcher_startup_bench PRIVATE Qt6::Core)
add_dependencies(launcher_startup_bench launcher_window_shown launcher_bare_window)

add_executable(bench_launcher_lists launcher_lists_bench.cpp)
target_link_libraries(bench_launcher_lists PRIVATE launcher_ui benchmark::benchmark)
