#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class FetchSlots;
class HttpClient;

// The style sheets of the start site that the crawl's pages link, read for
// the pictures they name (backgrounds, icons): each is fetched once a run,
// as a side request beside the page that links it, and its pictures count
// as that page's. A sheet's own @import of the start site is read with it,
// one level deep. Bounded: so many sheets a page, so many a run, so many
// bytes a sheet, so long a request; what a bound leaves out names nothing.
class StyleSheets : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSheetsPerPage = 16;
    static constexpr int kImportsPerSheet = 16;
    static constexpr int kSheetsPerRun = 400;
    static constexpr qint64 kSheetBytes = 2 * 1024 * 1024;

    explicit StyleSheets(FetchSlots &fetch, QObject *parent = nullptr);
    ~StyleSheets() override;

    // How long one sheet's request may take.
    static constexpr int kSheetTimeoutMs = 60'000;

    // A run begins: sheets of an earlier run are forgotten, their requests
    // dropped.
    void runStarted();
    // The site whose sheets are read (the start page's, after its
    // redirections).
    void setStartSiteRoot(const QByteArray &root) { m_siteRoot = root; }
    // Sheets this says no to are not asked for (robots.txt forbids them).
    void setForbidden(std::function<bool(const QByteArray &address)> forbidden) { m_forbidden = std::move(forbidden); }

    // The picture addresses (resolved, in order) the given sheets name, to
    // then; at once when every sheet is read or left out, else once the
    // last arrives or fails.
    using Then = std::function<void(const QList<QByteArray> &pictures)>;
    void read(const QList<QByteArray> &sheets, Then then);

    // Sheets requested this run.
    int requested() const { return m_requested; }

private:
    struct Sheet
    {
        QPointer<HttpClient> client;
        bool imported = false; // asked for through an @import: its own are not read
        bool fetched = false; // its body is read
        bool done = false; // and so are its imports
        int importsLeft = 0;
        QList<QByteArray> pictures;
        QList<QByteArray> imports;
        // An import waits for its sheet to be fetched, a page for it to be
        // done: so two sheets importing each other wait for nothing circular.
        std::vector<std::function<void()>> whenFetched;
        std::vector<std::function<void()>> whenDone;
    };

    // Starts reading address unless it is read or being read, or a bound
    // leaves it out; then runs once it is fetched (asImport) or done. False:
    // nothing to wait for.
    bool want(const QByteArray &address, bool asImport, std::function<void()> then);
    void arrived(const QByteArray &address, HttpClient *client);
    void finish(const QByteArray &address);
    // The sheet's pictures and those of its imports, each once.
    void collect(const QByteArray &address, QList<QByteArray> &pictures) const;
    void dropRequests();

    FetchSlots &m_fetch;
    QByteArray m_siteRoot;
    std::function<bool(const QByteArray &)> m_forbidden;
    int m_requested = 0;
    QHash<QByteArray, Sheet> m_sheets;
};
