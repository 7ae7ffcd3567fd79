/*
 * Pins down how Event treats its subscriber list: the order of calls, changes made by a handler
 * during a raise, and replacing, copying or clearing the list.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

using ps::Event;
using ps::EventToken;

TEST(Event, RaiseCallsSubscribersInOrderAndNothingWithoutSubscribers) {
    Event<int> e;
    e.Raise(1);  // no subscribers: nothing happens
    std::vector<int> calls;
    // The last digit names the handler, so 31 before 32 shows the order.
    e.Subscribe([&](int v) { calls.push_back(v * 10 + 1); });
    e.Subscribe([&](int v) { calls.push_back(v * 10 + 2); });
    e.Raise(3);
    EXPECT_EQ(calls, (std::vector<int>{31, 32}));
}

TEST(Event, ChangesDuringARaiseApplyFromTheNextRaise) {
    Event<> e;
    std::vector<std::string> calls;
    EventToken self = 0;
    // The handler captures the token by reference, because its value is known only once Subscribe
    // returns.
    self = e.Subscribe([&] {
        calls.push_back("self");
        e.Unsubscribe(self);                              // leaves itself
        e.Subscribe([&] { calls.push_back("late"); });    // joins for the next raise
    });
    e.Subscribe([&] { calls.push_back("second"); });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "second"}));
    calls.clear();
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "late"}));
}

TEST(Event, AssignReplacesAndCopyDuplicatesTheSubscriberList) {
    Event<> e;
    int a = 0, b = 0;
    e.Subscribe([&] { ++a; });
    Event<> copy = e;
    // The copy was taken earlier and keeps the first handler, so each raise below reaches one
    // counter.
    e.Assign([&] { ++b; });
    e.Raise();
    copy.Raise();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(copy.HasSubscribers());
    e.Clear();
    EXPECT_FALSE(e.HasSubscribers());
}
