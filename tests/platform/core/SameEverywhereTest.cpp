// The C library functions the program replaces so that the desktop and the browser compute the
// same: float math rounded once from double precision, and a stable qsort.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

float FromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Over a sweep of arguments, each function gives the float nearest to the exact value (long
// double stands in for exact), as the replacement promises; the C library's own float versions
// miss it now and then, and differently on each platform.
TEST(FloatMath, GivesTheNearestFloatOverASweepOfArguments) {
    int checked = 0;
    for (std::uint32_t bits = 0x3a000000u; bits < 0x42c80000u; bits += 4099u) {  // ~5e-4 .. 100
        for (const float x : {FromBits(bits), -FromBits(bits)}) {
            const long double lx = x;
            ASSERT_EQ(std::sin(x), static_cast<float>(sinl(lx))) << x;
            ASSERT_EQ(std::cos(x), static_cast<float>(cosl(lx))) << x;
            ASSERT_EQ(std::atan2(x, 0.75f), static_cast<float>(atan2l(lx, 0.75L))) << x;
            ASSERT_EQ(std::pow(std::fabs(x), 0.37f), static_cast<float>(powl(fabsl(lx), static_cast<long double>(0.37f)))) << x;
            if (std::fabs(x) <= 1.0f) {
                ASSERT_EQ(std::acos(x), static_cast<float>(acosl(lx))) << x;
            }
            if (x < 80.0f) {
                ASSERT_EQ(std::exp(x), static_cast<float>(expl(lx))) << x;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 50000);
}

struct Item {
    int key;
    int place;
};

int ByKey(const void* a, const void* b) {
    const int x = static_cast<const Item*>(a)->key, y = static_cast<const Item*>(b)->key;
    return (x > y) - (x < y);
}

// Equal keys keep their order, whatever the size (the small-array path and the merges).
TEST(StableQsort, SortsByKeyAndKeepsEqualElementsInTheirOrder) {
    for (const int n : {1, 2, 7, 8, 9, 100, 1000}) {
        std::vector<Item> items;
        for (int i = 0; i < n; ++i) items.push_back({(i * 7919) % 5, i});
        std::qsort(items.data(), items.size(), sizeof(Item), ByKey);
        for (std::size_t i = 1; i < items.size(); ++i) {
            ASSERT_LE(items[i - 1].key, items[i].key) << "n " << n;
            if (items[i - 1].key == items[i].key) {
                ASSERT_LT(items[i - 1].place, items[i].place) << "n " << n;
            }
        }
    }
}

}  // namespace
