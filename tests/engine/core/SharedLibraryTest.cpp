/*
 * Loads the system C library at run time and binds strlen from it, then checks the failure paths
 * for an absent library and for absent symbols. SharedLibrary does the opening and binding, while
 * BoundLibrary wraps both steps and hands out a filled table or a reason. Failures are reported
 * through error strings, not exceptions.
 */
#include "engine/core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace engine {
namespace {

using StrlenFunction = std::size_t(const char*);

TEST(SharedLibraryTest, BindsWhatTheLibraryHasAndNamesEverySymbolItLacks) {
    std::string error;
    SharedLibrary libc = SharedLibrary::Open("libc.so.6", error);
    ASSERT_TRUE(libc) << error;

    StrlenFunction* length = nullptr;
    EXPECT_TRUE(libc.Bind(length, "strlen", error));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_TRUE(error.empty());

    // A loader binds all its symbols before it gives up, so the message lists each one missing.
    StrlenFunction* missing = nullptr;
    EXPECT_FALSE(libc.Bind(missing, "tv_no_such_symbol", error));
    // The same error string is passed again on purpose: the second failure appends its name to the
    // list instead of overwriting the first.
    EXPECT_FALSE(libc.Bind(missing, "tv_nor_this_one", error));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(error, "missing symbol tv_no_such_symbol, tv_nor_this_one");
}

TEST(SharedLibraryTest, ALibraryThatIsNotThereIsEmptyWithItsNameInTheError) {
    std::string error;
    SharedLibrary absent = SharedLibrary::Open("libtv-not-installed.so.9", error);
    EXPECT_FALSE(absent);
    EXPECT_NE(error.find("cannot load libtv-not-installed.so.9"), std::string::npos) << error;

    // Binding through an empty library finds nothing and does not crash.
    StrlenFunction* length = nullptr;
    // A separate string keeps the load error apart from whatever Bind adds.
    std::string bindError;
    EXPECT_FALSE(absent.Bind(length, "strlen", bindError));
    EXPECT_EQ(length, nullptr);
}

// Function pointers filled in by a binder callback. They start as null, so an entry that was not
// bound can be told from one that was.
struct LengthTable {
    StrlenFunction* length = nullptr;
    StrlenFunction* absent = nullptr;
};

TEST(SharedLibraryTest, ABoundLibraryGivesItsTableOrTheSameReasonOnEveryCall) {
    // The callback fills the table and returns whether binding worked; Get then gives a pointer to
    // the table, or null with the reason.
    const BoundLibrary<LengthTable> bound(
        "libc.so.6", [](const SharedLibrary& library, LengthTable& table, std::string& error) {
            return library.Bind(table.length, "strlen", error);
        });
    std::string error;
    const LengthTable* table = bound.Get(error);
    ASSERT_NE(table, nullptr) << error;
    EXPECT_EQ(table->length("seven"), 5u);

    const BoundLibrary<LengthTable> lacking(
        "libc.so.6", [](const SharedLibrary& library, LengthTable& table, std::string& error) {
            return library.Bind(table.absent, "tv_no_such_symbol", error);
        });
    // Each round starts with an empty string, so the second call must supply the full reason
    // again, with the library name in front.
    for (int call = 0; call < 2; ++call) {
        std::string reason;
        EXPECT_EQ(lacking.Get(reason), nullptr);
        EXPECT_EQ(reason, "libc.so.6: missing symbol tv_no_such_symbol");
    }
}

}  // namespace
}  // namespace engine
