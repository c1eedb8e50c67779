// The notification and badge commands' arguments: what reaches the desktop and what is refused.
#include "platform/notifications_args.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace platform = domusvera::platform;
using nlohmann::json;

namespace {

TEST(NotificationArgs, BadgeCountsInRangeOnly) {
    struct Case { const char* body; long count; };  // count -1: refused
    // The accepted range is 0 to 99999 inclusive, with null read as 0. 100000, negatives, strings,
    // fractions, 1e20, a missing key and a non-object body are refused.
    const Case cases[] = {
        {R"({"count": 12})", 12}, {R"({"count": 0})", 0}, {R"({"count": null})", 0}, {R"({"count": 99999})", 99999},
        {R"({"count": 100000})", -1}, {R"({"count": -1})", -1}, {R"({"count": "12"})", -1},
        {R"({"count": 1.5})", -1}, {R"({"count": 1e20})", -1}, {R"({})", -1}, {R"([12])", -1},
    };
    for (const auto& c : cases) {
        const auto parsed = platform::parse_badge_count(json::parse(c.body));
        if (c.count < 0) {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.body;
            // Each refusal message names the "count" field.
            EXPECT_NE(std::get<std::string>(parsed).find("count"), std::string::npos);
        } else {
            ASSERT_TRUE(std::holds_alternative<long>(parsed)) << c.body;
            EXPECT_EQ(std::get<long>(parsed), c.count) << c.body;
        }
    }
}

TEST(NotificationArgs, TitleRequiredBodyOptionalLongTextsShortened) {
    // The title must be a non-blank string, and body, when present, a string or null. A bare JSON
    // string is refused.
    for (const char* bad : {R"({})", R"({"title": ""})", R"({"title": "   "})", R"({"title": 3})",
                            R"({"title": "x", "body": {}})", R"("titlu")"}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(platform::parse_notify_args(json::parse(bad)))) << bad;
    }
    const auto plain = std::get<platform::NotifyArgs>(platform::parse_notify_args(json::parse(
        R"({"title": "Factură nouă", "body": null})")));
    EXPECT_EQ(plain.title, "Factură nouă");
    EXPECT_EQ(plain.body, "");
    // The body is 4999 ASCII bytes followed by three two-byte "ă". The result keeps only the ASCII
    // plus an ellipsis, so the cut backed off to a character boundary.
    const auto long_body = std::get<platform::NotifyArgs>(platform::parse_notify_args(
        json{{"title", "t"}, {"body", std::string(4999, 'a') + "ăăă"}}));
    EXPECT_EQ(long_body.body, std::string(4999, 'a') + "…") << "cut before a whole character, never inside it";
    // Escaping covers <, > and &, and non-ASCII text passes unchanged.
    EXPECT_EQ(platform::escape_markup("<b>Plată</b> & rest"), "&lt;b&gt;Plată&lt;/b&gt; &amp; rest");
}

}  // namespace
