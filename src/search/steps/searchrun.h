#pragma once

#include "store/parameterrecord.h"
#include "html/pagescanhook.h"
#include "html/urladdress.h"
#include "settings/settingsrecords.h"

#include <QByteArray>
#include <QString>

// The values of the search that runs or was opened last, beyond the crawl
// state: what its parameter record keeps (start address, substrings, URL
// include text, thumbnails mode) and what a run prepares for itself.
struct SearchRun
{
    SearchExtras extras;

    QByteArray startUrl;
    // What "Within The Web" keeps to: siteRoot() when the run starts, and
    // the root the start page ended up on once it has been read.
    QByteArray startSiteRoot;
    QString diskDirectory; // the pictures root and extras.pictureFolder, ends with "/"
    // The search's picture folder is to be named after it: the subdirectory
    // setting is empty, and the search has no final name yet.
    bool folderFollowsName = false;
    QString temporaryStorePath; // the store of a new search before it has its name

    // What the page scan reads; rebuilt when a run starts.
    PageScanSettings scanSettings;

    // The picture list shows check boxes (a thumbnails search).
    bool pictureListCheckBoxes = false;

    // The site of the search: where its start page ended up, kept with it;
    // before the page was read (and for older searches) the start
    // address's own.
    QByteArray siteRoot() const { return extras.siteRoot.isEmpty() ? siteRootOf(startUrl) : extras.siteRoot; }

    // The pictures root with a final "/".
    static QString picturesRootOf(const SearchParameters &p)
    {
        return p.picturesFolder.endsWith(QLatin1Char('/')) ? p.picturesFolder : p.picturesFolder + QLatin1Char('/');
    }

    // The substrings: their lines are extras.substringLines (kept with the
    // search); substringText is what the phrase locator reads (a drop spells
    // it its own way, an opened search rebuilds it from the lines), and the
    // flag is on while substrings the user gave are set.
    QString substringText;
    bool substringsFlag = false;
    bool substringsSet() const { return !substringText.trimmed().isEmpty(); }
};
