#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// What a site's robots.txt lets one crawler fetch. The groups that name the
// crawler's product token (any letter case) apply, all of them together;
// without one, the groups for "*"; without those, everything is allowed.
// Within them the longest matching Allow or Disallow path wins, Allow on a
// tie; "*" in a path matches any run of bytes and a final "$" anchors it at
// the end of the address's path and query.
class RobotsRules
{
public:
    // Nothing forbidden: a site without robots.txt, or one that could not
    // be read.
    RobotsRules() = default;
    RobotsRules(QByteArrayView text, QByteArrayView productToken);

    // pathAndQuery starts with "/" ("/a/b.html?x=1").
    bool allows(QByteArrayView pathAndQuery) const;
    bool allowsAll() const { return m_rules.isEmpty(); }

    // The crawler's name as robots.txt groups spell it: the user agent up
    // to its first "/" or blank ("Lumora-Snaprill/2.0 (X11)" gives
    // "Lumora-Snaprill").
    static QByteArray productTokenOf(QByteArrayView userAgent);
    // The path and query of an absolute address ("/" when it has none);
    // a fragment is not part of it.
    static QByteArray pathAndQueryOf(QByteArrayView address);

private:
    struct Rule
    {
        QByteArray pattern;
        bool allow = false;
    };
    QList<Rule> m_rules;
};
