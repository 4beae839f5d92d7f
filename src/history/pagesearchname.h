#pragma once

#include <QByteArray>
#include <QString>

// What a search started from a page is called before it is made unique:
// the page's title as read (its references decoded, its words with single
// blanks), or, for a page without one, its address as a person would name
// it: the host and the last segment of the path ("example.org
// summer.html", "example.org" for the site's root). The host says which
// site, the last segment which page of it; the whole path would mostly be
// noise and its slashes would not survive as a file name. Made a file
// name as every search name is.
QString pageSearchName(const QString &title, const QByteArray &address);
