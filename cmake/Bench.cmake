# Google Benchmark programs (a benchmark, not a test): build target BrackenvoxBench.
find_package(benchmark QUIET)
# One folder per part of the design (bench/plugin, bench/io, ...), the shared main in bench/.
file(GLOB_RECURSE BRACKENVOX_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(benchmark_FOUND AND BRACKENVOX_BENCH_SOURCES)
    add_executable(BrackenvoxBench ${BRACKENVOX_BENCH_SOURCES})
    target_link_libraries(BrackenvoxBench PRIVATE brackenvox_shared benchmark::benchmark)
    # The small helpers that the tests and the benchmarks share (tests/support).
    target_include_directories(BrackenvoxBench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    brackenvox_warn_sources(${BRACKENVOX_BENCH_SOURCES})
endif()
