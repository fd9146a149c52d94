/*
 * Checks the JSON helpers against input that is too deep, malformed or very large. ParseJson fills
 * a document and CheckJson gives only a verdict, and both must agree on every nesting case. Error
 * messages and excerpts have to stay short however big the input is, since either may quote part
 * of it.
 */
#include "engine/core/JsonText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace engine {
namespace {

// Repeats the opening text depth times, then inner, then the closing text as often. The size is
// reserved up front because one case goes a million levels deep.
std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    text.reserve(depth * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < depth; ++i) {
        text += open;
    }
    text += inner;
    for (int i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

TEST(JsonTextTest, NestingIsRefusedWhileParsing) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    // The limit is inclusive: kJsonMaxDepth levels pass and one more fails, for arrays and objects
    // alike. The last case has 10000 brackets but a depth of one, because they sit inside a
    // string.
    const Case cases[] = {
        {"arrays at the limit", Nested(kJsonMaxDepth, "[", "1", "]"), true},
        {"arrays past the limit", Nested(kJsonMaxDepth + 1, "[", "1", "]"), false},
        {"objects past the limit", Nested(kJsonMaxDepth + 1, "{\"a\":", "1", "}"), false},
        // The crash shape: a template whose "tag" is nested 10^5 deep, and never closed.
        {"a template's tag 10^5 deep", "{\"format\":1,\"tag\":" + std::string(100000, '['), false},
        {"10^6 deep under format", "{\"format\":" + Nested(1000000, "[", "", "]") + "}", false},
        {"brackets inside strings count for nothing", "[\"" + std::string(10000, '[') + "\"]", true},
    };
    for (const Case& c : cases) {
        nlohmann::json out;
        std::string error;
        EXPECT_EQ(ParseJson(c.text, out, error), c.ok) << c.name;
        EXPECT_EQ(CheckJson(c.text, error), c.ok) << c.name;
        if (!c.ok) {
            // A refused text must leave no partly built document behind.
            EXPECT_TRUE(out.is_null()) << c.name;
            EXPECT_LT(error.size(), 300u) << c.name;
        }
    }
}

TEST(JsonTextTest, DepthErrorNamesTheLimitAndWhere) {
    nlohmann::json out;
    std::string error;
    // The object counts as level 1, so the third bracket opens level 4 and breaks the limit of 3.
    // Its offset is 7, counting from zero.
    ASSERT_FALSE(ParseJson("{\"a\":[[[[1]]]]}", out, error, 3));
    EXPECT_EQ(error, "JSON nested deeper than 3 levels at byte 7");
}

TEST(JsonTextTest, ParseErrorsAreShortAndUntagged) {
    nlohmann::json out;
    std::string error;
    // A broken escape at the end of a megabyte string: the library quotes the whole token.
    const std::string text = "[\"" + std::string(1 << 20, 'x') + "\\q\"]";
    ASSERT_FALSE(ParseJson(text, out, error));
    EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    EXPECT_NE(error.find("parse error"), std::string::npos) << error;
    EXPECT_LT(error.size(), 300u);
    // Empty text is an error too, and so is anything left over after a complete value.
    EXPECT_FALSE(ParseJson("", out, error));
    EXPECT_FALSE(ParseJson("{} trailing", out, error));
}

TEST(JsonTextTest, ParsesOrderedDocuments) {
    // The ordered type keeps b before a as written; plain nlohmann::json would sort the keys and
    // the dump would differ.
    nlohmann::ordered_json out;
    std::string error;
    ASSERT_TRUE(ParseJson(R"({"b":1,"a":[true,null,"x"]})", out, error)) << error;
    EXPECT_EQ(out.dump(), R"({"b":1,"a":[true,null,"x"]})");
}

TEST(JsonTextTest, ExcerptIsBoundedWhateverTheValue) {
    nlohmann::json wide = nlohmann::json::array();
    for (int i = 0; i < 100000; ++i) {
        wide.push_back(i);
    }
    // Containers are described by their element count instead of being dumped, which keeps the
    // excerpt short for 100000 elements.
    EXPECT_EQ(JsonExcerpt(wide), "an array of 100000 elements");
    EXPECT_EQ(JsonExcerpt(nlohmann::json::object({{"a", 1}})), "an object of 1 member");
    EXPECT_EQ(JsonExcerpt(nlohmann::json(2.5)), "2.5");
    EXPECT_EQ(JsonExcerpt(nlohmann::json("short")), "\"short\"");
    // The second argument bounds the quoted text: 10 characters are kept, and the full length of
    // 5000 follows in brackets.
    const std::string cut = JsonExcerpt(nlohmann::json(std::string(5000, 'y')), 10);
    EXPECT_EQ(cut, "\"yyyyyyyyyy\"... (5000 bytes)");
}

}  // namespace
}  // namespace engine
