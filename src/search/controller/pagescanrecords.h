#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A dry run of the page scan on a page's text: what it is asked, and what a
// search would find on the page. A setting the request leaves empty comes
// from the stored search settings.
struct PageScanRequest
{
    QByteArray page;
    QByteArray pageUrl; // links are resolved against it
    int level = 1;
    bool thumbnails = false;
    std::optional<int> maxLevel;
    std::optional<int> minWidth;
    std::optional<int> minHeight;
    // Either switches the keyword limitation on.
    std::optional<QString> include;
    std::optional<QString> exclude;
};

struct PageScanResult
{
    QString title;
    QList<QByteArray> found; // link record texts, as the crawl hands them to admission
};
