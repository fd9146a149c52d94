/*
 * Exercises a registry that maps names to tables of string functions, and the counted handles
 * through which they are called. A test registers a probe class, finds a handle by name and calls
 * methods on it; failures come back as an empty optional plus a logged error, not as exceptions. A
 * handle stays tied to the table it found, so replacing or removing the name affects later lookups
 * only. The registry is global, so the fixture clears the name after each test.
 */
#include "engine/native/NativeClass.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"

namespace engine {
namespace {

constexpr const char* kName = "com.example.Probe";

// Builds a table with one method that echoes, one that returns an empty string and one that
// throws. The tag starts every "join" result, which lets a test tell which of several tables under
// one name answered.
std::shared_ptr<NativeMethodTable> ProbeClass(std::string tag) {
    auto table = std::make_shared<NativeMethodTable>();
    table
        ->Add("join",
              [tag](std::span<const std::string> args) {
                  std::string out = tag;
                  // The separator goes before each argument, so an empty one still shows: "x", "y
                  // z", "" with tag "a" gives "a|x|y z|".
                  for (const auto& arg : args) {
                      out += "|" + arg;
                  }
                  return out;
              })
        .Add("quiet", [](std::span<const std::string>) { return std::string(); })
        .Add("explode",
             [](std::span<const std::string>) -> std::string { throw std::runtime_error("boom"); });
    return table;
}

class NativeClassTest : public ::testing::Test {
  protected:
    void SetUp() override { Runtime::Reset(); }
    void TearDown() override {
        // The result is ignored because a test may have removed the class itself or never
        // registered it.
        UnregisterNativeClass(kName);
        Runtime::Reset();
    }
    ScopedLogCapture log;
};

TEST_F(NativeClassTest, FindsOnlyRegisteredClasses) {
    EXPECT_FALSE(NativeClass::Find(kName));
    RegisterNativeClass(kName, ProbeClass("a"));
    NativeClass handle = NativeClass::Find(kName);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle.name(), kName);
    EXPECT_FALSE(NativeClass::Find("com.example.Other"));
    EXPECT_TRUE(UnregisterNativeClass(kName));
    EXPECT_FALSE(IsNativeClassRegistered(kName));
    // Removing a name that is already gone is harmless and reports false.
    EXPECT_FALSE(UnregisterNativeClass(kName));
}

TEST_F(NativeClassTest, StaticCallsPassStringsThroughUnchanged) {
    RegisterNativeClass(kName, ProbeClass("a"));
    NativeClass handle = NativeClass::Find(kName);
    EXPECT_EQ(handle.CallStatic("join", "x", std::string("y z"), ""), "a|x|y z|");
    EXPECT_EQ(handle.CallStatic("join"), "a");
    // An empty string is a successful result, distinct from the std::nullopt of a failed call.
    EXPECT_EQ(handle.CallStatic("quiet", "ignored"), "");
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(NativeClassTest, FailedCallsAreLoggedAndGiveNothing) {
    RegisterNativeClass(kName, ProbeClass("a"));
    NativeClass handle = NativeClass::Find(kName);
    struct Case {
        const char* method;
        const char* logged;
    };
    for (const Case& c : {Case{"missing", "no static method 'missing'"}, Case{"explode", "failed: boom"}}) {
        // Cleared for each case, so a message from the previous one cannot satisfy the check.
        log->Clear();
        EXPECT_EQ(handle.CallStatic(c.method, "x"), std::nullopt) << c.method;
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.logged)) << c.method;
    }
    // The class is still registered, so the failure that follows comes from the handle alone.
    handle.Release();
    log->Clear();
    EXPECT_EQ(handle.CallStatic("join"), std::nullopt);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "released handle"));
}

TEST_F(NativeClassTest, HandlesAreCountedUntilReleased) {
    RegisterNativeClass(kName, ProbeClass("a"));
    {
        NativeClass first = NativeClass::Find(kName);
        NativeClass second = NativeClass::Find(kName);
        EXPECT_EQ(NativeClass::OpenHandleCount(kName), 2);
        // A move hands the reference over without adding one, so the count stays at 2.
        NativeClass moved = std::move(first);
        EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved-from handle is empty
        EXPECT_EQ(NativeClass::OpenHandleCount(kName), 2);
        second.Release();
        // Releasing twice gives back one reference, not two; otherwise the count would fall to 0
        // while moved is still open.
        second.Release();
        EXPECT_EQ(NativeClass::OpenHandleCount(kName), 1);
        // The new handle takes a reference and the assignment returns the one moved held before,
        // so the count ends at 1 again.
        moved = NativeClass::Find(kName);  // the old reference goes back
        EXPECT_EQ(NativeClass::OpenHandleCount(kName), 1);
    }
    EXPECT_EQ(NativeClass::OpenHandleCount(kName), 0);
}

TEST_F(NativeClassTest, ReplacingAClassLeavesOpenHandlesOnTheOldOne) {
    RegisterNativeClass(kName, ProbeClass("old"));
    NativeClass before = NativeClass::Find(kName);
    RegisterNativeClass(kName, ProbeClass("new"));
    EXPECT_EQ(before.CallStatic("join"), "old");
    EXPECT_EQ(NativeClass::Find(kName).CallStatic("join"), "new");
    UnregisterNativeClass(kName);
    // The handle keeps the old table usable even with nothing registered under the name.
    EXPECT_EQ(before.CallStatic("join"), "old");
}

TEST_F(NativeClassTest, ScopedClassPutsBackWhatWasThere) {
    RegisterNativeClass(kName, ProbeClass("outer"));
    {
        ScopedNativeClass scoped(kName, ProbeClass("inner"));
        EXPECT_EQ(NativeClass::Find(kName).CallStatic("join"), "inner");
    }
    EXPECT_EQ(NativeClass::Find(kName).CallStatic("join"), "outer");
    // With the outer class gone there is nothing to put back, so leaving the next scope must
    // remove the name altogether.
    UnregisterNativeClass(kName);
    { ScopedNativeClass scoped(kName, ProbeClass("only")); }
    EXPECT_FALSE(IsNativeClassRegistered(kName));
}

}  // namespace
}  // namespace engine
