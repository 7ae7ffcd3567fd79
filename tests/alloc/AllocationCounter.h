// Counting allocator for the allocation test and the benchmarks. An executable that links
// AllocationCounter.cpp has the global operator new and delete replaced (every form: arrays,
// nothrow, aligned) by versions over malloc/free that count the allocations made on one thread
// between Start and Stop; other threads and other times are not counted. With recordSites the
// call stack of each counted allocation is kept too (the first kMaxSites), and SitesReport
// resolves them to functions and source lines, most frequent first.
// Start, Stop, Count and SitesReport are for the counting thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ps::test {

class AllocationCounter {
public:
    static constexpr std::size_t kMaxSites = 8192;

    // Counts this thread's allocations from zero (forgets recorded sites).
    static void Start(bool recordSites = false);
    // Ends counting; returns the allocations since Start.
    static std::uint64_t Stop();
    // Counts on after a Stop, adding to the same count and sites.
    static void Resume();
    // Allocations since Start so far (while counting, or at the last Stop).
    static std::uint64_t Count();
    // The `top` most frequent call stacks recorded since Start(true), each with its count and
    // the first frames outside the allocator and the standard library. Call after Stop.
    static std::string SitesReport(std::size_t top);
};

}  // namespace ps::test
