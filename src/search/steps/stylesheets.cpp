/*
 * Fetches the start site's style sheets as side requests, reads each for picture addresses and
 * same-site @imports, and answers a page once all its sheets are settled. m_sheets caches each
 * sheet of the run by address, so a sheet linked by many pages is requested once and later callers
 * queue on its whenFetched or whenDone list. The path runs read(), want(), arrived(), finish(),
 * then collect() for the answer.
 */
#include "search/steps/stylesheets.h"

#include "html/styleurls.h"
#include "html/urladdress.h"
#include "html/urlclass.h"
#include "html/webaddress.h"
#include "net/fetchslots.h"
#include "net/httpclient.h"

#include <QTimer>

#include <memory>

StyleSheets::StyleSheets(FetchSlots &fetch, QObject *parent)
    : QObject(parent)
    , m_fetch(fetch)
{ }

StyleSheets::~StyleSheets()
{
    dropRequests();
}

void StyleSheets::runStarted()
{
    // Dropping comes first: each live client is disconnected from this object, so nothing it emits
    // afterwards reaches arrived() against the emptied cache.
    dropRequests();
    m_sheets.clear();
    m_requested = 0;
}

void StyleSheets::dropRequests()
{
    for (Sheet &sheet : m_sheets) {
        if (!sheet.client)
            continue;
        sheet.client->disconnect(this);
        sheet.client->abort();
        sheet.client->deleteLater();
        sheet.client = nullptr;
    }
}

void StyleSheets::read(const QList<QByteArray> &sheets, Then then)
{
    QList<QByteArray> wanted;
    for (const QByteArray &address : sheets) {
        if (wanted.size() == kSheetsPerPage)
            break;
        if (withinSite(m_siteRoot, address))
            wanted.append(address);
    }
    // Shared by the sheets still on their way; the last one to end answers.
    struct Waiting
    {
        int left = 0;
        QList<QByteArray> sheets;
        Then then;
    };
    auto waiting = std::make_shared<Waiting>();
    waiting->sheets = wanted;
    waiting->then = std::move(then);
    // Pictures are gathered in the order of wanted, not of arrival, so the answer is the same
    // however the requests finish.
    auto answer = [this, waiting] {
        QList<QByteArray> pictures;
        for (const QByteArray &address : std::as_const(waiting->sheets))
            collect(address, pictures);
        waiting->then(pictures);
    };
    waiting->left = 1; // this call's own, so no sheet answers before all are asked for
    for (const QByteArray &address : std::as_const(wanted)) {
        ++waiting->left;
        // A false from want() means no callback will come (already done, over the run's bound, or
        // forbidden), so its count is taken back at once. Example: two sheets both done already
        // take left through 1, 2, 1, 2, 1, and the last decrement answers before read() returns.
        if (!want(address, false, [waiting, answer] {
                if (--waiting->left == 0)
                    answer();
            }))
            --waiting->left;
    }
    if (--waiting->left == 0)
        answer();
}

bool StyleSheets::want(const QByteArray &address, bool asImport, std::function<void()> then)
{
    auto it = m_sheets.find(address);
    if (it != m_sheets.end()) {
        if (asImport ? it->fetched : it->done)
            return false;
        (asImport ? it->whenFetched : it->whenDone).push_back(std::move(then));
        return true;
    }
    // Counted when asked for, so sheets that fail or time out still use up kSheetsPerRun.
    if (m_requested >= kSheetsPerRun || (m_forbidden && m_forbidden(address)))
        return false;
    ++m_requested;
    Sheet sheet;
    sheet.imported = asImport;
    (asImport ? sheet.whenFetched : sheet.whenDone).push_back(std::move(then));
    HttpClient *client = m_fetch.startSideRequest(address, kSheetBytes);
    sheet.client = client;
    m_sheets.emplace(address, std::move(sheet));
    connect(client, &HttpClient::requestDone, this, [this, address](HttpClient *done) { arrived(address, done); });
    // The timer has client as its context, so it never fires after the client is deleted.
    QTimer::singleShot(kSheetTimeoutMs, client, [client] { client->timeOut(); });
    return true;
}

void StyleSheets::arrived(const QByteArray &address, HttpClient *client)
{
    client->disconnect(this);
    client->deleteLater();
    auto it = m_sheets.find(address);
    if (it == m_sheets.end() || it->client != client)
        return;
    it->client = nullptr;
    // A sheet that could not be read names nothing; the page is read all
    // the same. A body cut at its bound is read as far as it came.
    const HttpOutcome &outcome = client->outcome();
    // Example: a 200 with bodyCut set counts even when the result is not CURLE_OK; a 404 never
    // counts.
    const bool answered =
        (outcome.result == CURLE_OK || outcome.bodyCut) && outcome.httpStatus >= 200 && outcome.httpStatus < 300;
    QList<QByteArray> imports;
    if (answered) {
        const StyleReferences references = readStyleReferences(client->body());
        // Relative addresses of a sheet are its own, after redirections.
        const WebAddressBase base(client->finalAddress());
        for (const QByteArray &url : references.urls) {
            const QByteArray picture = base.resolve(url);
            if (!picture.isEmpty() && isPictureClass(classifyUrl(picture)) && !it->pictures.contains(picture))
                it->pictures.append(picture);
        }
        for (const QByteArray &import : references.imports) {
            const QByteArray sheet = base.resolve(import);
            // A sheet reached through an import reads no imports of its own, which keeps the depth
            // at one; self-imports and repeats are dropped.
            if (!it->imported && !sheet.isEmpty() && sheet != address && withinSite(m_siteRoot, sheet)
                && !imports.contains(sheet) && imports.size() < kImportsPerSheet)
                imports.append(sheet);
        }
    }
    it->imports = imports;
    it->fetched = true;
    it->importsLeft = 1; // its own, so no import finishes it before all are asked for
    // The waiters are moved out before they run, and from here the entry is looked up again by
    // address: the actions and want() may insert into m_sheets, which can invalidate it.
    const std::vector<std::function<void()>> fetched = std::exchange(it->whenFetched, {});
    for (const std::function<void()> &action : fetched)
        action();
    for (const QByteArray &import : std::as_const(imports)) {
        ++m_sheets[address].importsLeft;
        if (!want(import, true, [this, address] {
                if (--m_sheets[address].importsLeft == 0)
                    finish(address);
            }))
            --m_sheets[address].importsLeft;
    }
    if (--m_sheets[address].importsLeft == 0)
        finish(address);
}

void StyleSheets::finish(const QByteArray &address)
{
    const auto it = m_sheets.find(address);
    if (it == m_sheets.end())
        return;
    it->done = true;
    const std::vector<std::function<void()>> then = std::exchange(it->whenDone, {});
    for (const std::function<void()> &action : then)
        action();
}

void StyleSheets::collect(const QByteArray &address, QList<QByteArray> &pictures) const
{
    const auto it = m_sheets.constFind(address);
    if (it == m_sheets.cend())
        return;
    // Only the direct imports are walked, the one level arrived() reads; each picture appears
    // once, in first-seen order.
    for (const QByteArray &picture : it->pictures) {
        if (!pictures.contains(picture))
            pictures.append(picture);
    }
    for (const QByteArray &import : it->imports) {
        const auto imported = m_sheets.constFind(import);
        if (imported == m_sheets.cend())
            continue;
        for (const QByteArray &picture : imported->pictures) {
            if (!pictures.contains(picture))
                pictures.append(picture);
        }
    }
}
