/*
 * Runs every case of the class script as a separate gtest case, then checks what the registry
 * recorded about the test classes. The script cases get their names from LuaCases and run through
 * RunLuaCase, each in its own fixture. The record test needs no script: it queries the registry
 * that SetUp has already filled.
 */
#include <gtest/gtest.h>

#include "tests/luabind/BindingFixture.h"

namespace binding_test {
namespace {

const std::string kClassScript = "tests/luabind/class_test.lua";

class ClassScript : public BindingFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(ClassScript, Case) {
    RunLuaCase(*interpreter, kClassScript, GetParam());
}

// The names are collected while gtest registers its tests, before any fixture exists. Each name
// also becomes the test's suffix, so case names in the script must be unique and use only
// characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(Lua, ClassScript, ::testing::ValuesIn(LuaCases(kClassScript)),
                         [](const auto& info) { return info.param; });

class ApiRecord : public BindingFixture {};

TEST_F(ApiRecord, RecordsEveryMemberWithItsAccessOnce) {
    using luabind::ApiAccess;
    using luabind::ApiKind;
    // An empty member name looks up the entry of the class itself rather than one of its members.
    const auto* cls = registry->Find("Counter", "");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->access, ApiAccess::New);
    struct Expected {
        const char* member;
        ApiKind kind;
        ApiAccess access;
        bool isStatic;
    };
    // Covers each kind on Counter: members reached through an instance first, then the static
    // ones, with a constant recorded as static and read-only.
    const Expected table[] = {
        {"Add", ApiKind::Method, ApiAccess::Method, false},
        {"value", ApiKind::Property, ApiAccess::ReadOnly, false},
        {"step", ApiKind::Property, ApiAccess::ReadWrite, false},
        {"Version", ApiKind::Method, ApiAccess::Method, true},
        {"created", ApiKind::Property, ApiAccess::ReadWrite, true},
        {"answer", ApiKind::Property, ApiAccess::ReadOnly, true},
        {"LIMIT", ApiKind::Constant, ApiAccess::ReadOnly, true},
    };
    for (const auto& row : table) {
        const auto* entry = registry->Find("Counter", row.member);
        ASSERT_NE(entry, nullptr) << row.member;
        EXPECT_EQ(entry->kind, row.kind) << row.member;
        EXPECT_EQ(entry->access, row.access) << row.member;
        EXPECT_EQ(entry->isStatic, row.isStatic) << row.member;
    }
    // Three overloads of Add are one entry.
    int adds = 0;
    for (const auto& entry : registry->Members("Counter")) {
        adds += entry.member == "Add";
    }
    EXPECT_EQ(adds, 1);
    // Reflected fields keep their access.
    EXPECT_EQ(registry->Find("Gadget", "speed")->access, ApiAccess::ReadWrite);
    EXPECT_EQ(registry->Find("Gadget", "computed")->access, ApiAccess::ReadOnly);
    // A derived class does not repeat inherited fields, so a lookup of speed has to go to Gadget.
    EXPECT_EQ(registry->Find("SpecialGadget", "speed"), nullptr) << "inherited fields stay with the base";
    EXPECT_NE(registry->Dump().find("Counter\tstep\tproperty\trw\t\n"), std::string::npos);
    EXPECT_NE(registry->Markdown().find("### `Counter` (new)"), std::string::npos);
}

}  // namespace
}  // namespace binding_test
