/*
 * Checks the policy functions that turn a program's start arguments into sign-in tokens.
 * tokens_from_urls reads the first token query value from each URL of the registered scheme.
 * deep_link_from_arguments and urls_from_arguments choose which arguments count as links.
 * tokens_from_arguments gives the tokens of a whole start. Each table row carries a name so that a
 * failure inside the loop says which row broke.
 */
#include "policy/token_forwarding.h"

#include <gtest/gtest.h>

namespace dp = domusvera::policy;

// The expected values fix the decoding order: a bare '+' becomes a blank, but "t%2Bk" must give
// "t+k". If '+' were replaced after percent-decoding, that row would fail as "t k". The
// "domusveraa" row shows the scheme must match whole, not as a prefix. An empty token is returned
// as "", which is not the same as no token.
TEST(TokenForwarding, TokensFromUrlsTable) {
    struct Case {
        const char* name;
        std::vector<std::string> urls;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"percent20 is a blank", {"domusvera://auth?token=abc%20def"}, {"abc def"}},
        {"plus is a blank", {"domusvera://auth?token=abc+def"}, {"abc def"}},
        {"only the first token", {"domusvera://auth?token=one&token=two"}, {"one"}},
        {"token after other pairs", {"domusvera://auth?x=1&token=t%2Bk&y"}, {"t+k"}},
        {"fragment is not part of the value", {"domusvera://auth?token=abc#frag"}, {"abc"}},
        {"other schemes skipped", {"https://auth?token=x", "domusveraa://auth?token=y"}, {}},
        {"scheme case does not matter", {"DomusVera://auth?token=z"}, {"z"}},
        {"no token", {"domusvera://auth?tok=1", "domusvera://auth"}, {}},
        {"not a URL", {"/home/user/file", "", "://x?token=1"}, {}},
        {"empty token kept", {"domusvera://auth?token="}, {""}},
        {"broken escape left as written", {"domusvera://auth?token=a%zz"}, {"a%zz"}},
        {"one token per URL, in order",
         {"domusvera://auth?token=first", "https://x?token=no", "domusvera://auth?token=second"},
         {"first", "second"}},
    };
    for (const auto& c : cases) {
        // Streaming the name labels the failing row, since EXPECT_EQ inside a loop would otherwise
        // print only the two vectors.
        EXPECT_EQ(dp::tokens_from_urls(c.urls), c.tokens) << c.name;
    }
}

TEST(TokenForwarding, HandOverArguments) {
    const std::vector<std::string> one = {"domusvera://auth?token=abc%20def"};
    // Comparing with one.front() checks that the link comes back exactly as written, still
    // percent-encoded, not decoded into a token.
    EXPECT_EQ(dp::deep_link_from_arguments(one), one.front());
    // The deep link is recorded only for exactly one argument of the registered scheme.
    EXPECT_FALSE(dp::deep_link_from_arguments({one.front(), "x"}));
    // A single argument with another scheme gives no deep link either, so a plain web address is
    // not taken as a hand-over.
    EXPECT_FALSE(dp::deep_link_from_arguments({"https://example.com"}));
    EXPECT_FALSE(dp::deep_link_from_arguments({}));
    // Every argument that parses as an absolute URL is kept, in order.
    EXPECT_EQ(dp::urls_from_arguments({"relative/path", "mailto:a@b.ro", "domusvera://auth?token=1"}),
              (std::vector<std::string>{"mailto:a@b.ro", "domusvera://auth?token=1"}));
}

// Arguments that are not links of the registered scheme are skipped, and a link without a token
// adds nothing. Tokens keep the order of their arguments, and one link yields one entry.
TEST(TokenForwarding, TokensOfAStartTable) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        // A hand-over of one link gives its token once (it used to go both as a deep-link
        // payload and as an argument, so the interface heard it twice).
        {"one link, one token", {"domusvera://auth?token=abc%20def"}, {"abc def"}},
        {"no arguments", {}, {}},
        {"a link without a token", {"domusvera://open?screen=dashboard"}, {}},
        {"other arguments around a link", {"--verbose", "domusvera://auth?token=t", "/tmp/file"}, {"t"}},
        {"two links, in order", {"domusvera://auth?token=a", "domusvera://auth?token=b"}, {"a", "b"}},
        {"a web address is not a sign-in", {"https://domusvera.ro/auth?token=x"}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dp::tokens_from_arguments(c.arguments), c.tokens) << c.name;
    }
}
