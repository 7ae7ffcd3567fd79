/*
 * Replaces the global allocation functions and counts what a thread allocates while its counting
 * flag is on. The new forms lead to Allocate or AllocateAligned, which call Note before taking
 * memory; Note raises the count and, if asked, stores the call stack in a fixed buffer. The delete
 * forms only free. Start clears the count and the stacks, Stop keeps both, and Resume goes on from
 * them. SitesReport groups equal stacks and resolves them, allocating as it does so, which is why
 * it belongs after Stop.
 */
#include "alloc/AllocationCounter.h"

#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

// Must come before backward.hpp, which reads it to choose libdw as its source of debug
// information.
#define BACKWARD_HAS_DW 1
#include <fmt/format.h>
#include <backward.hpp>

namespace ps::test {

namespace {

// Deeper frames are cut off, so stacks that differ only beyond the 24th frame are reported as one.
constexpr int kDepth = 24;

// Only the first depth entries of frames are valid; the rest may be left from an earlier
// recording.
struct Site {
    void* frames[kDepth];
    int depth;
};

// Being thread-local, the flags stay false on threads that never called Start, and Note returns at
// once there.
thread_local bool counting = false;
thread_local bool recording = false;
// Keeps the choice made in Start, because Stop clears recording and Resume has to restore it.
thread_local bool recordingWanted = false;
thread_local bool inside = false;  // backtrace() may allocate
thread_local std::uint64_t count = 0;

// One counting thread at a time records; the buffer is static so recording allocates nothing.
Site sites[AllocationCounter::kMaxSites];
std::size_t siteCount = 0;

// The count goes up before the buffer is checked, so it stays exact when the buffer is full: 10000
// allocations give a count of 10000 but 8192 stacks.
void Note() {
    if (!counting || inside) return;
    ++count;
    if (!recording || siteCount >= AllocationCounter::kMaxSites) return;
    // If backtrace() allocates, operator new comes back here; the flag makes that call return at
    // the top, neither counted nor recursing without end.
    inside = true;
    Site& site = sites[siteCount++];
    site.depth = backtrace(site.frames, kDepth);
    inside = false;
}

void* Allocate(std::size_t size) {
    Note();
    // malloc(0) may return null, which would look like a lack of memory, while operator new must
    // return a real pointer even for size 0.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Note();
    // posix_memalign accepts no alignment below the size of a pointer, so with 8-byte pointers a
    // request for 4 is raised to 8.
    const auto a = std::max(static_cast<std::size_t>(align), sizeof(void*));
    void* p = nullptr;
    if (posix_memalign(&p, a, size ? size : 1) == 0) return p;
    throw std::bad_alloc();
}

// Frames in the allocator, the C++ runtime and standard headers say nothing about the caller.
// Without debug information (the release build) only the function name is known.
bool Uninteresting(const backward::ResolvedTrace& t) {
    const std::string& file = t.source.filename;
    const std::string& function = t.source.function.empty() ? t.object_function : t.source.function;
    if (function.empty()) return true;
    for (const char* skip : {"/usr/include/", "AllocationCounter.cpp", "libsanitizer/"})
        if (file.find(skip) != std::string::npos) return true;
    // Matches only at the start of the name: std::sort is dropped, but a game function with std::
    // in its parameters is kept.
    for (const char* skip : {"ps::test::", "operator new", "std::", "__gnu_cxx::", "__libc_start",
                             "_start", "__interceptor_"})
        if (function.rfind(skip, 0) == 0) return true;
    return false;
}

}  // namespace

void AllocationCounter::Start(bool recordSites) {
    if (recordSites) {  // load the unwinder now, so its first use is not counted
        void* warm[2];
        backtrace(warm, 2);
    }
    siteCount = 0;
    count = 0;
    recording = recordingWanted = recordSites;
    // Switched on last, so nothing done in Start itself is counted.
    counting = true;
}

std::uint64_t AllocationCounter::Stop() {
    counting = recording = false;
    return count;
}

void AllocationCounter::Resume() {
    recording = recordingWanted;
    counting = true;
}

std::uint64_t AllocationCounter::Count() {
    return count;
}

std::string AllocationCounter::SitesReport(std::size_t top) {
    // The key is the whole list of addresses, so two calls from different places in one function
    // stay separate.
    std::map<std::vector<void*>, std::uint64_t> stacks;
    for (std::size_t i = 0; i < siteCount; ++i)
        ++stacks[std::vector<void*>(sites[i].frames, sites[i].frames + sites[i].depth)];
    std::vector<std::pair<std::uint64_t, const std::vector<void*>*>> order;
    // The pointers to the keys stay valid because the map is not changed after this.
    for (const auto& [frames, n] : stacks) order.emplace_back(n, &frames);
    // Stable, so stacks with equal counts keep the map's order: counts 2, 5, 2 come out as 5, then
    // both 2s as they stood.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    backward::TraceResolver resolver;
    std::string out;
    for (std::size_t k = 0; k < std::min(top, order.size()); ++k) {
        const auto& frames = *order[k].second;
        resolver.load_addresses(frames.data(), static_cast<int>(frames.size()));
        out += fmt::format("{} x\n", order[k].first);
        int shown = 0;
        // Skipped frames do not use up the limit of five; only printed ones do.
        for (std::size_t i = 0; i < frames.size() && shown < 5; ++i) {
            const backward::ResolvedTrace t =
                resolver.resolve(backward::ResolvedTrace(backward::Trace(frames[i], i)));
            if (Uninteresting(t)) continue;
            ++shown;
            if (t.source.filename.empty())
                out += fmt::format("    {}\n", t.object_function);
            else
                out += fmt::format("    {} ({}:{})\n", t.source.function, t.source.filename,
                                   t.source.line);
        }
    }
    if (siteCount >= kMaxSites) out += fmt::format("(only the first {} recorded)\n", kMaxSites);
    return out;
}

}  // namespace ps::test

// The replaced global allocation functions.
void* operator new(std::size_t n) {
    return ps::test::Allocate(n);
}
void* operator new[](std::size_t n) {
    return ps::test::Allocate(n);
}
// Must answer a failure with null; since it is noexcept, letting bad_alloc out would end the
// program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return ps::test::Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
// Goes through the single-object form, so the allocation is counted once.
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return ps::test::AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return ps::test::AllocateAligned(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return ps::test::AllocateAligned(n, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept {
    return operator new(n, a, t);
}
// No delete form touches the count, so the result is allocations made, not memory still held. Null
// is fine, as free ignores it.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
// Memory from posix_memalign is released with plain free, so the aligned forms need neither the
// alignment nor the size.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
