#pragma once

#include <QString>
#include <QStringList>

#include "net/proxyaddress.h"

#include <optional>

class QCommandLineParser;
class CliSession;
struct SearchParameters;

// The options of the commands that run a search. They change the search
// parameters for this run only; --save writes them to the settings.
struct RunOptions
{
    std::optional<QString> subdirectory;
    std::optional<QString> output; // root_directory, made absolute
    std::optional<int> depth; // link depth
    std::optional<int> threads; // requests at once
    std::optional<int> timeout; // seconds
    std::optional<int> minSize; // KB
    std::optional<int> maxSize; // KB
    std::optional<int> minWidth;
    std::optional<int> minHeight;
    std::optional<int> thumbSize; // KB, the most a thumbnail may weigh
    std::optional<int> extendedDepth; // pages behind a thumbnail for big
    std::optional<int> retryWait; // seconds before a second try
    std::optional<int> perHost; // hostslots
    std::optional<int> hostDelay; // hostdelay, milliseconds
    bool robots = false;
    bool scripts = false;
    bool noRobots = false;
    bool noJpg = false;
    bool noGif = false;
    bool noWebp = false;
    bool noAvif = false;
    bool withinSite = false;
    bool allUrls = false;
    bool originalNames = false;
    bool stampNames = false;
    bool keepDuplicates = false;
    bool skipDuplicates = false;
    std::optional<QString> include;
    std::optional<QString> exclude;
    std::optional<QString> substrings;
    bool clearSubstringsIfMissing = false;
    bool save = false;
    bool quiet = false;
    // --progress: "none", "lines" or "bar"; empty: the default for where it goes.
    QString progress;
    bool json = false;
    int maxTime = 0; // seconds; 0 without a bound
    // How to reach the site: a proxy (its login in the address), the site's
    // own login, the user agent. Passwords are asked on the terminal when
    // --ask-password is given or the proxy address names a user alone.
    std::optional<ProxyAddress> proxy;
    std::optional<QString> user;
    std::optional<QString> password;
    bool askPassword = false;
    bool savePassword = false;
    std::optional<QString> userAgent;
    std::optional<QString> caCertificate; // absolute

    // Adds the options to a parser.
    static void addTo(QCommandLineParser &parser);
    // Reads them back; false with the reason when a value is not valid.
    bool readFrom(const QCommandLineParser &parser, QString &error);
    // Changes the parameters of the run.
    void applyTo(SearchParameters &parameters) const;
    // Applies everything to the session: parameters, substrings, the
    // question's answer, and --save.
    void applyTo(CliSession &session) const;

    static const char *helpText();
};
