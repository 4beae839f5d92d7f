#pragma once

#include <QString>

// The two settings records. Each field is named for what it holds; the
// name it is stored under ("thread_num", "ispicfirst", "size1" ...) is
// beside it in the tables of settingsstore.cpp and loginrecord.cpp, and
// never changes.

struct SearchParameters
{
    // The root folder of saved pictures; each search saves into its
    // subdirectory.
    QString picturesFolder;
    bool timeStampedNames = true;
    int maxLevel = 2;
    int slotCount = 6;
    int minPictureSize = 0; // minimum picture size, KB
    // Maximum picture size, KB. 50 MB: today's camera photos (10 to 25 MB
    // for 24 to 45 megapixels) and large PNGs pass, while one slot still
    // never holds more than that in memory. The gate has no "no limit".
    int maxPictureSize = 51200;
    int minWidth = 0; // minimum width, pixels
    int minHeight = 0; // minimum height, pixels
    int urlNumber = 30;
    // Seconds a request may stay silent, and the span its body's rate is
    // measured over (net/slotstate.h); 0: no bound.
    int timeout = 60;
    bool gif = true;
    bool jpg = true;
    bool webp = true;
    bool avif = true;

    // The ten fields of the login and proxy record ("more").
    bool loginEnabled = false;
    QString loginUser;
    QString loginPassword;
    bool proxyEnabled = false;
    QString proxyAddress;
    QString proxyPort;
    QString proxyUser;
    QString proxyPassword;
    int reservedNumber = 0;
    bool reservedFlag = false;

    bool allSites = false; // true: "All URLs"; false: "Within The Web" (pages of the start site)
    bool filterByText = false; // keyword limitation on
    QString includedText;
    QString excludedText;
    // The subfolder of picturesFolder a new search saves into. Empty: a
    // subfolder named after the search, so every search has its own. A
    // settings file from before this rule keeps the name it holds ("mypic"
    // when it holds none), and every search of it shares that folder.
    QString subdirectory;
    // How many pages deep "Get big size pictures" looks behind a ticked
    // thumbnail whose link leads to a page. Most galleries link each
    // thumbnail to a page that shows the photo, so a new settings file
    // follows that one page; 0 fetches only thumbnails that link a picture.
    int bigPictureLevels = 1;
    // The most a thumbnail may weigh, KB. A thumbnail of today (150 to 400
    // pixels, JPEG or PNG) weighs 5 to 250 KB, while the photos behind
    // thumbnails weigh megabytes: 300 KB takes the first and leaves the
    // second for the big-pictures run.
    int maxThumbnailSize = 300;
    bool picturesFirst = true;
    bool multiThreadDatabase = true;
    // A picture whose bytes the search saved already is not saved again.
    bool skipDuplicates = true;

    // Politeness towards each server. hostslots: requests at once to one
    // host, 0 meaning as many as there are slots; hostdelay: milliseconds
    // at least between the starts of two requests to one host; robots:
    // obey each host's robots.txt.
    int hostSlots = 0;
    int hostDelay = 0;
    bool robots = true;
    // Render each page with the browser engine before it is read, so the
    // pictures its scripts put on it are found. Off unless asked for.
    bool scripts = false;
    // A PEM file of certificate authorities the search trusts besides the
    // system's (lumora --ca-certificate): kept in the search's record, so
    // that continue and big reach a site behind a private authority as the
    // search's first run did. Empty: the one of Options > Connection. Never
    // in the settings file.
    QString caFile;

    bool operator==(const SearchParameters &) const = default;
};

struct SystemSettings
{
    int urlHistoryLength = 10;
    int searchHistoryLength = 18;
    int siteHistoryLength = 6;
    bool clearHistoryOnExit = false;
    bool deleteThumbnails = true;
    bool deleteIncludedPictures = true;
    bool showOptionsBeforeDownload = false;
    int historyWindowTop = 0, historyWindowLeft = 0, historyWindowHeight = 0, historyWindowWidth = 0;
    int listWindowTop = 0, listWindowLeft = 0, listWindowHeight = 0, listWindowWidth = 0;
    int viewerWindowTop = 0, viewerWindowLeft = 0, viewerWindowHeight = 0, viewerWindowWidth = 0;
    bool basketVisible = true;
    // Where the user left the main window ("left,top,width,height", its
    // place when not maximised) and the basket ("left,top"); empty until the
    // first exit.
    QString windowPlace;
    bool windowMaximized = true;
    QString basketPlace;
    int thumbnailWidth = 100;
    int thumbnailHeight = 100;
    bool showThumbnails = true;
    // Read and written as older programs left it, never acted on: rendering
    // is SearchParameters::scripts, which old files do not turn on.
    bool javascriptEnabled = true;
    int picturesPerPage = 30;
    QString agent = QStringLiteral("Lumora-Snaprill");
    // A PEM file of certificate authorities trusted besides the system's
    // (a private authority); empty: the system's alone.
    QString caFile;

    bool operator==(const SystemSettings &) const = default;
};

// The authorities file a run trusts besides the system's: the search's own,
// else the one of Options > Connection; empty: none.
inline QString trustedAuthoritiesFile(const SearchParameters &parameters, const SystemSettings &system)
{
    return parameters.caFile.isEmpty() ? system.caFile : parameters.caFile;
}
