// The mailbox that brings other threads' work to the main thread: order, bounded drains, posts
// to a box that is gone, and many threads posting while the main thread drains.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Mailbox.h"

using namespace ps;

namespace {

TEST(Mailbox, DrainRunsWhatWasPostedInOrderAndLeavesLaterPostsForTheNextDrain) {
    Mailbox box;
    std::vector<int> ran;
    box.Post([&] {
        ran.push_back(1);
        box.Post([&] { ran.push_back(3); });  // posted while draining: next drain
        EXPECT_EQ(box.Drain(), 0u);            // a drain inside a drain runs nothing
    });
    box.Post([&] { ran.push_back(2); });
    EXPECT_EQ(box.pending(), 2u);
    EXPECT_EQ(box.Drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(box.Drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    box.Post([&] { ran.push_back(4); });
    box.Clear();
    EXPECT_EQ(box.Drain(), 0u);
}

TEST(Mailbox, PostingToABoxThatIsGoneDropsTheAction) {
    Mailbox::Poster poster;
    auto token = std::make_shared<int>(0);
    {
        Mailbox box;
        poster = box.poster();
        EXPECT_TRUE(poster.Post([token] {}));  // queued, dropped unrun with the box
    }
    EXPECT_FALSE(poster.Post([token] { ++*token; }));
    EXPECT_EQ(token.use_count(), 1);  // nothing kept what the actions captured
    EXPECT_FALSE(Mailbox::Poster{}.Post([] {}));
}

TEST(Mailbox, ManyThreadsPostWhileTheMainThreadDrains) {
    constexpr int kThreads = 4;
    constexpr int kPosts = 5000;
    Mailbox box;
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> next(kThreads, 0);  // touched only by the drained actions
    std::atomic<int> outOfOrder{0}, offMain{0}, done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t, poster = box.poster()] {
            for (int i = 0; i < kPosts; ++i)
                poster.Post([&, t, i] {
                    if (next[t] != i) ++outOfOrder;
                    next[t] = i + 1;
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                });
            ++done;
        });
    std::size_t ran = 0;
    while (done < kThreads) ran += box.Drain();
    for (auto& thread : threads) thread.join();
    ran += box.Drain();
    EXPECT_EQ(ran, std::size_t{kThreads * kPosts});
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(offMain, 0);
}

}  // namespace
