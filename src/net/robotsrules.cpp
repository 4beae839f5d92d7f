/*
 * Parses robots.txt text into the rules for one crawler and answers whether a path may be fetched.
 * The constructor reads the text line by line and collects Allow and Disallow rules into two
 * lists: one for groups that name the product token, one for "*" groups. It keeps the first list
 * if any such group was seen, else the second. allows then finds the longest matching pattern
 * through patternMatches and wildcardMatch. productTokenOf and pathAndQueryOf prepare the two
 * inputs.
 */
#include "net/robotsrules.h"

namespace {

// Whether pattern ("*" any run, nothing else special) matches the whole of
// text. Greedy with one point to return to, as for file name patterns.
bool wildcardMatch(QByteArrayView pattern, QByteArrayView text)
{
    qsizetype p = 0;
    qsizetype t = 0;
    // star is the pattern position of the last '*' and starText the text position it has absorbed
    // up to; -1 means no star has been met yet.
    qsizetype star = -1;
    qsizetype starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starText = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star >= 0) {
            // On a mismatch the last star absorbs one more byte of text and matching resumes just
            // after it; earlier stars are not revisited.
            p = star + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "/a*" matches "/a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool patternMatches(QByteArrayView pattern, QByteArrayView path)
{
    if (pattern.endsWith('$'))
        return wildcardMatch(pattern.chopped(1), path);
    // A path rule is a prefix: what follows it is anything.
    const QByteArray open = pattern.toByteArray() + '*';
    // "/private" becomes "/private*", so it matches "/private/a" and "/privateer" alike.
    return wildcardMatch(open, path);
}

QByteArray trimmedLine(QByteArrayView line)
{
    // Everything from '#' on is a comment.
    const qsizetype hash = line.indexOf('#');
    return (hash < 0 ? line : line.first(hash)).trimmed().toByteArray();
}

} // namespace

QByteArray RobotsRules::productTokenOf(QByteArrayView userAgent)
{
    const QByteArrayView trimmed = userAgent.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && trimmed[end] != '/' && trimmed[end] != ' ' && trimmed[end] != '\t')
        ++end;
    return trimmed.first(end).toByteArray();
}

QByteArray RobotsRules::pathAndQueryOf(QByteArrayView address)
{
    const qsizetype scheme = address.indexOf("://");
    // Without "://" the search for the path starts at the beginning of the text.
    const qsizetype from = scheme < 0 ? 0 : scheme + 3;
    qsizetype start = -1;
    for (qsizetype i = from; i < address.size(); ++i) {
        if (address[i] == '/' || address[i] == '?' || address[i] == '#') {
            start = i;
            break;
        }
    }
    if (start < 0)
        return "/";
    QByteArrayView rest = address.sliced(start);
    const qsizetype fragment = rest.indexOf('#');
    if (fragment >= 0)
        rest = rest.first(fragment);
    if (rest.isEmpty() || rest[0] != '/')
        return '/' + rest.toByteArray();
    return rest.toByteArray();
}

RobotsRules::RobotsRules(QByteArrayView text, QByteArrayView productToken)
{
    const QByteArray token = productToken.toByteArray().toLower();
    // Without this, a UTF-8 byte order mark would become part of the first field name.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);

    QList<Rule> ours;
    QList<Rule> everyone;
    bool oursSeen = false;
    bool everyoneSeen = false;
    // The group being read: which of the two it belongs to, and whether its
    // rules have begun (a user-agent line after a rule opens a new group).
    bool groupIsOurs = false;
    bool groupIsEveryone = false;
    bool inRules = false;

    const QList<QByteArray> lines = text.toByteArray().split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = trimmedLine(raw);
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray field = line.first(colon).trimmed().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (field == "user-agent") {
            // Only a user-agent line that comes after rules opens a new group. Consecutive
            // user-agent lines share one group, so "User-agent: a" followed by "User-agent: *"
            // both take the rules that follow.
            if (inRules) {
                groupIsOurs = groupIsEveryone = inRules = false;
            }
            const QByteArray agent = productTokenOf(value).toLower();
            if (agent == "*") {
                groupIsEveryone = everyoneSeen = true;
            } else if (!agent.isEmpty() && agent == token) {
                groupIsOurs = oursSeen = true;
            }
            continue;
        }
        const bool allow = field == "allow";
        if (!allow && field != "disallow")
            continue; // sitemap, crawl-delay and others say nothing of paths
        // Even an empty Disallow ends the run of user-agent lines for the current group.
        inRules = true;
        // "Disallow:" with no path forbids nothing.
        if (value.isEmpty())
            continue;
        // A group that names both the token and "*" adds each of its rules to both lists.
        if (groupIsOurs)
            ours.append(Rule{value, allow});
        if (groupIsEveryone)
            everyone.append(Rule{value, allow});
    }
    // The rules of every group naming the crawler are merged. The "*" groups are ignored once any
    // such group exists, even one with no rules, which then allows everything.
    if (oursSeen)
        m_rules = ours;
    else if (everyoneSeen)
        m_rules = everyone;
}

bool RobotsRules::allows(QByteArrayView pathAndQuery) const
{
    qsizetype longest = -1;
    // With no rules, or no rule that matches, the path is allowed.
    bool allowed = true;
    for (const Rule &rule : m_rules) {
        // Matches shorter than the best so far are skipped. Length is that of the pattern as
        // written, with "*" and "$" included.
        if (rule.pattern.size() < longest || !patternMatches(rule.pattern, pathAndQuery))
            continue;
        // A longer match replaces the verdict, while one of equal length can only turn it to
        // allowed, so Allow wins a tie.
        if (rule.pattern.size() > longest)
            allowed = rule.allow;
        else
            allowed = allowed || rule.allow;
        longest = rule.pattern.size();
    }
    return allowed;
}
