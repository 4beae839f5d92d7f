#pragma once

#include <QMap>
#include <QSet>
#include <QString>

// What a crawl of a folder of HTML pages should find, worked out from the
// files themselves with an HTML5 parser of its own (gumbo), so the crawl's
// scanner is checked against something it does not share code with.
struct CorpusReference
{
    // Site paths ("images/next.png") of the pages a crawl to the depth reads,
    // with the link level each is first reached at (the start page is 1).
    QMap<QString, int> pages;
    // Site paths of the pictures those pages name: IMG src and links to
    // picture files.
    QSet<QString> pictures;
    // Absolute addresses on other hosts that the pages link to.
    QSet<QString> offSite;
};

// Walks the pages below root from startPath, breadth first, as a crawl to
// the depth does: a page of level L < depth adds the pages it links.
CorpusReference walkCorpus(const QString &root, const QString &startPath, int depth);

// A site path as servers and the crawl read it: no fragment, repeated
// slashes merged.
QString sitePath(const QString &path);
