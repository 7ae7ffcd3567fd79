// qsort for every part of the program, ours and the prebuilt libraries' (Recast sorts contour
// holes and diagonals with it, Detour the items of its bounding-volume tree): a stable merge
// sort, so that elements the comparison calls equal keep their order.
//
// Why: qsort may order equal elements any way it likes, and the C libraries differ. The
// desktop's (glibc) happens to sort stably, the browser's (musl) does not, so the same level gave
// a differently ordered navigation mesh and the computer fighters walked other paths. Any two
// stable sorts agree, so with this one the desktop keeps its results and the browser matches
// them. Defining the name here takes the place of the C library's own for every caller.
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

using Compare = int (*)(const void*, const void*);

// Sorts n elements of `size` bytes at `base` (stable), using `scratch` (n * size bytes).
void MergeSort(unsigned char* base, std::size_t n, std::size_t size, Compare compare, unsigned char* scratch) {
    if (n < 2) return;
    if (n <= 8) {  // insertion sort: a later equal element never passes an earlier one
        unsigned char* held = scratch;
        for (std::size_t i = 1; i < n; ++i) {
            std::size_t j = i;
            while (j > 0 && compare(base + (j - 1) * size, base + i * size) > 0) --j;
            if (j == i) continue;
            std::memcpy(held, base + i * size, size);
            std::memmove(base + (j + 1) * size, base + j * size, (i - j) * size);
            std::memcpy(base + j * size, held, size);
        }
        return;
    }
    const std::size_t half = n / 2;
    MergeSort(base, half, size, compare, scratch);
    MergeSort(base + half * size, n - half, size, compare, scratch);
    // Merge into scratch, taking from the left run on ties, then copy back.
    const unsigned char *left = base, *leftEnd = base + half * size;
    const unsigned char *right = leftEnd, *rightEnd = base + n * size;
    unsigned char* out = scratch;
    while (left < leftEnd && right < rightEnd) {
        const unsigned char*& from = compare(left, right) <= 0 ? left : right;
        std::memcpy(out, from, size);
        out += size;
        from += size;
    }
    std::memcpy(out, left, static_cast<std::size_t>(leftEnd - left));
    out += leftEnd - left;
    std::memcpy(out, right, static_cast<std::size_t>(rightEnd - right));
    std::memcpy(base, scratch, n * size);
}

}  // namespace

extern "C" void qsort(void* base, std::size_t n, std::size_t size, Compare compare) {
    if (n < 2 || size == 0) return;
    // The callers sort small arrays (tens to a few thousand elements): the scratch space is on
    // the stack when it fits, as the C library's own does, so a steady frame allocates nothing.
    unsigned char onStack[2048];
    const std::size_t bytes = n * size;
    if (bytes / size != n) std::abort();  // cannot be: the array itself would not fit in memory
    void* scratch = bytes <= sizeof onStack ? onStack : std::malloc(bytes);
    if (!scratch) std::abort();  // out of memory: the caller could not be told
    MergeSort(static_cast<unsigned char*>(base), n, size, compare, static_cast<unsigned char*>(scratch));
    if (scratch != onStack) std::free(scratch);
}
