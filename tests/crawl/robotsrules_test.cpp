/*
 * Checks how RobotsRules reads a robots.txt text and answers whether a path may be fetched, and
 * the two static helpers that give it the product token and the path it compares. The table test
 * builds a fresh RobotsRules from each text and the crawler's token, then asks allows() for one
 * path. The second test checks the helpers on plain strings.
 */
#include "net/robotsrules.h"

#include <gtest/gtest.h>

TEST(RobotsRules, TheGroupsOfOurTokenOrElseOfEveryoneDecideByTheLongestMatch)
{
    struct Case
    {
        const char *name;
        const char *text;
        const char *path;
        bool allowed;
    };
    // The first group names another agent and forbids everything, so every allowed path here shows
    // that group is ignored. The everyone group mixes a directory rule, a longer Allow inside it,
    // an end-anchored pattern and a mid-path wildcard.
    const char *groups = "User-agent: other\n"
                         "Disallow: /\n"
                         "\n"
                         "User-agent: *\n"
                         "Disallow: /private/\n"
                         "Allow: /private/open/\n"
                         "Disallow: /*.gif$\n"
                         "Disallow: /tmp*/x\n";
    // The everyone group forbids all, so an allowed path proves the groups naming the token
    // replaced it. Two groups name the token, one in another case with a trailing comment and one
    // with a version, and both must apply at once.
    const char *ours = "User-agent: *\n"
                       "Disallow: /\n"
                       "\n"
                       "User-agent: lumora-snaprill # our token in another case\n"
                       "User-agent: someone-else\n"
                       "Disallow: /mine/\n"
                       "\n"
                       "User-agent: Lumora-Snaprill/2.0\n"
                       "Disallow: /also/\n";
    const Case cases[] = {
        {"no rule matches", groups, "/index.html", true},
        {"a directory", groups, "/private/a.jpg", false},
        {"the longer allow wins", groups, "/private/open/a.jpg", true},
        {"a prefix of the rule is not in it", groups, "/private", true},
        {"$ anchors at the end", groups, "/a/b.gif", false},
        {"$ does not match on", groups, "/a/b.gif?x=1", true},
        {"* matches any run", groups, "/tmp123/x/y", false},
        {"another agent's group is not ours", groups, "/open.html", true},
        {"our group replaces everyone's", ours, "/index.html", true},
        {"our groups are merged", ours, "/mine/a.jpg", false},
        {"our token with a version", ours, "/also/a.jpg", false},
        {"an equal allow wins a tie", "User-agent: *\nDisallow: /a\nAllow: /a\n", "/a", true},
        {"an empty disallow forbids nothing", "User-agent: *\nDisallow:\n", "/a", true},
        {"rules before any user-agent count for none", "Disallow: /\n", "/a", true},
        {"CR LF lines, fields in any case", "USER-AGENT: *\r\nDISALLOW: /x\r\n", "/x/y", false},
        {"a group after rules starts anew", "User-agent: *\nDisallow: /a\nUser-agent: other\nDisallow: /b\n", "/b",
         true},
        {"text without rules allows all", "<html>not found</html>", "/a", true},
    };
    for (const Case &c : cases) {
        // The token is given without a version, yet it must match groups that write it with a
        // version or in another case.
        const RobotsRules rules(QByteArray(c.text), "Lumora-Snaprill");
        EXPECT_EQ(rules.allows(c.path), c.allowed) << c.name;
    }
}

TEST(RobotsRules, ReadsTheTokenAndThePathTheRulesCompare)
{
    EXPECT_EQ(RobotsRules::productTokenOf("Lumora-Snaprill"), "Lumora-Snaprill");
    // Leading spaces, the version after the slash and the comment in parentheses are all dropped.
    EXPECT_EQ(RobotsRules::productTokenOf(" Lumora-Snaprill/2.0 (X11)"), "Lumora-Snaprill");
    // Scheme, host, port and fragment are removed; the query stays, because rules are matched
    // against path plus query.
    EXPECT_EQ(RobotsRules::pathAndQueryOf("http://h:8080/a/b.jpg?x=1#top"), "/a/b.jpg?x=1");
    // An address with no path compares as the root, and a bare query is appended to that root.
    EXPECT_EQ(RobotsRules::pathAndQueryOf("http://h"), "/");
    EXPECT_EQ(RobotsRules::pathAndQueryOf("http://h?q"), "/?q");
}
