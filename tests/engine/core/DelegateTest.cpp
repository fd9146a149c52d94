/*
 * Exercises a multicast delegate: joining and removing members, calling them in order, and what a
 * call does when a member throws or replaces the delegate. Most handlers append to a local list,
 * so the order of calls can be compared directly.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Log.h"

namespace {

using Calls = std::vector<std::string>;

TEST(Delegate, CombinesInOrderAndRemovesTheLastMatchingRun) {
    Calls calls;
    engine::Delegate<void(int)> a = [&](int v) { calls.push_back("a" + std::to_string(v)); };
    engine::Delegate<void(int)> b = [&](int v) { calls.push_back("b" + std::to_string(v)); };
    engine::Delegate<void(int)> d = a + b + a;
    d(1);
    EXPECT_EQ(calls, (Calls{"a1", "b1", "a1"}));

    // Taking a from a, b, a drops the last one and leaves a, b; d itself is unchanged, so the next
    // removal starts from three members again.
    calls.clear();
    (d - a)(2);
    EXPECT_EQ(calls, (Calls{"a2", "b2"})) << "removal takes the most recent a";
    // A combined delegate is removed as one contiguous run: b, a matches the tail and leaves the
    // first a.
    calls.clear();
    (d - (b + a))(3);
    EXPECT_EQ(calls, (Calls{"a3"}));
    EXPECT_EQ(d - engine::Delegate<void(int)>([](int) {}), d) << "an absent member changes nothing";
    EXPECT_TRUE((a - a).empty());
}

TEST(Delegate, AFailingMemberIsLoggedAndTheRestStillRun) {
    engine::ScopedLogCapture log;
    Calls calls;
    engine::Delegate<void()> d = [&] { calls.push_back("first"); };
    d += [] { throw std::runtime_error("broken handler"); };
    d += [&] { calls.push_back("last"); };
    d();
    EXPECT_EQ(calls, (Calls{"first", "last"}));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "broken handler"));
}

TEST(Delegate, AMemberReplacingItsFieldDoesNotCutTheCallShort) {
    Calls calls;
    engine::Delegate<void()> field;
    field += [&] {
        calls.push_back("first");
        // This clears the member list while it is being called, so the running call has to go on
        // with the members it started with.
        field = {};
    };
    field += [&] { calls.push_back("second"); };
    field();
    EXPECT_EQ(calls, (Calls{"first", "second"}));
    EXPECT_TRUE(field.empty());
}

TEST(Delegate, GivesTheLastMembersResult) {
    engine::Delegate<int()> d;
    // With no members there is no result to pass on, so the call gives a zero int.
    EXPECT_EQ(d(), 0);
    d += [] { return 1; };
    d += [] { return 2; };
    EXPECT_EQ(d(), 2);
}

}  // namespace
