// The head of each waiting table is kept in memory (WaitingWindow). These
// tests hold it to the table itself: a model of the table's rules is run
// beside the store through long mixed sequences, with far more records than
// the window keeps, with and without the store's writer thread.

#include "store/searchstore.h"
#include "store/waitingwindow.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <tuple>

namespace {
struct ModelRecord
{
    QByteArray url;
    int tries = 0;
    bool taken = false;
};

// The table's rules, plainly: fewest tries first, then the address
// bytewise, then arrival; taken records are not handed out.
class WaitingModel
{
public:
    void append(qint64 id, const QByteArray &url) { m_records[id] = ModelRecord{url, 0, false}; }
    void erase(qint64 id) { m_records.erase(id); }
    ModelRecord *find(qint64 id)
    {
        const auto it = m_records.find(id);
        return it == m_records.end() ? nullptr : &it->second;
    }
    void returnAll()
    {
        for (auto &[id, record] : m_records)
            record.taken = false;
    }
    void clear() { m_records.clear(); }
    qint64 count() const { return qint64(m_records.size()); }

    std::optional<qint64> firstFrom(int tries, const QByteArray &url) const
    {
        std::optional<std::tuple<int, QByteArray, qint64>> best;
        for (const auto &[id, record] : m_records) {
            if (record.taken || std::tie(record.tries, record.url) < std::tie(tries, url))
                continue;
            const auto place = std::make_tuple(record.tries, record.url, id);
            if (!best || place < *best)
                best = place;
        }
        return best ? std::optional<qint64>(std::get<2>(*best)) : std::nullopt;
    }
    std::optional<qint64> first() const { return firstFrom(0, QByteArray()); }
    std::vector<qint64> ids(bool taken) const
    {
        std::vector<qint64> out;
        for (const auto &[id, record] : m_records)
            if (record.taken == taken)
                out.push_back(id);
        return out;
    }

private:
    std::map<qint64, ModelRecord> m_records;
};

struct Scenario
{
    const char *name;
    int groupDelayMs; // 0: every operation commits by itself
    bool pictures;
    unsigned seed;
};

void PrintTo(const Scenario &scenario, std::ostream *out)
{
    *out << scenario.name;
}

class WaitingWindowModelTest : public ::testing::TestWithParam<Scenario>
{
protected:
    void SetUp() override
    {
        path = SearchStore::storePath(sandbox.path() + QStringLiteral("/"), QStringLiteral("Window"));
        store.createSearchStore(path);
        store.setGroupCommitDelay(GetParam().groupDelayMs);
    }

    bool pictures() const { return GetParam().pictures; }

    qint64 append(const QByteArray &url)
    {
        return pictures() ? store.appendWaitingPicture(url, "rec:" + url, 2)
                          : store.appendWaitingPage(url, "rec:" + url, 2);
    }
    struct Seen
    {
        qint64 id;
        QByteArray url;
        QByteArray linkRecord;
        int tries;
    };
    std::optional<Seen> storeFirstFrom(int tries, const QByteArray &url)
    {
        if (pictures()) {
            const auto p = store.firstWaitingPictureFrom(tries, url);
            return p ? std::optional<Seen>(Seen{p->id, p->url, p->linkRecord, p->tries}) : std::nullopt;
        }
        const auto p = store.firstWaitingPageFrom(tries, url);
        return p ? std::optional<Seen>(Seen{p->id, p->url, p->linkRecord, p->tries}) : std::nullopt;
    }
    std::optional<Seen> storeFirst()
    {
        if (pictures()) {
            const auto p = store.firstWaitingPicture();
            return p ? std::optional<Seen>(Seen{p->id, p->url, p->linkRecord, p->tries}) : std::nullopt;
        }
        const auto p = store.firstWaitingPage();
        return p ? std::optional<Seen>(Seen{p->id, p->url, p->linkRecord, p->tries}) : std::nullopt;
    }
    void take(qint64 id) { pictures() ? store.takeWaitingPicture(id) : store.takeWaitingPage(id); }
    void giveBack(qint64 id) { pictures() ? store.returnWaitingPicture(id) : store.returnWaitingPage(id); }
    void drop(qint64 id) { pictures() ? store.deleteWaitingPicture(id) : store.deleteWaitingPage(id); }
    void retry(qint64 id) { pictures() ? store.retryWaitingPicture(id) : store.retryWaitingPage(id); }
    qint64 count() { return pictures() ? store.waitingPictureCount() : store.waitingPageCount(); }
    StoreTable table() const { return pictures() ? StoreTable::WaitingPictures : StoreTable::WaitingPages; }

    void expectSame(const std::optional<qint64> &expected, const std::optional<Seen> &seen, const char *what,
                    int step)
    {
        ASSERT_EQ(expected.has_value(), seen.has_value()) << what << " at step " << step;
        if (!expected)
            return;
        ASSERT_EQ(*expected, seen->id) << what << " at step " << step;
        const ModelRecord *record = model.find(*expected);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(seen->url, record->url) << what << " at step " << step;
        EXPECT_EQ(seen->linkRecord, "rec:" + record->url) << what << " at step " << step;
        EXPECT_EQ(seen->tries, record->tries) << what << " at step " << step;
    }

    Sandbox sandbox;
    QString path;
    SearchStore store;
    WaitingModel model;
};

QByteArray randomUrl(std::mt19937 &random)
{
    // Few hosts and paths, so that equal addresses and near neighbours are
    // common and new records land before, inside and after the window.
    const int host = int(random() % 7);
    const int path = int(random() % 400);
    return "http://h" + QByteArray::number(host) + "/p" + QByteArray::number(path);
}
} // namespace

TEST_P(WaitingWindowModelTest, handsOutWhatTheTableWouldThroughLongMixedSequences)
{
    std::mt19937 random(GetParam().seed);
    auto appendOne = [&](const QByteArray &url) { model.append(append(url), url); };
    // Read while the table is empty, so that the window takes in every
    // append and has to let its tail go; then far more than it keeps.
    expectSame(std::nullopt, storeFirst(), "first of an empty table", -1);
    for (int i = 0; i < 3 * WaitingWindow::kBatch; ++i)
        appendOne(randomUrl(random));

    constexpr int kSteps = 4000;
    for (int step = 0; step < kSteps; ++step) {
        const int choice = int(random() % 100);
        const std::vector<qint64> taken = model.ids(true);
        if (choice < 30) {
            appendOne(randomUrl(random));
        } else if (choice < 60) {
            // The crawl's own step: the first record is taken.
            const std::optional<qint64> first = model.first();
            if (first) {
                take(*first);
                model.find(*first)->taken = true;
            }
        } else if (choice < 68) {
            // The way past a held host: the first from a place, then taken.
            const int tries = int(random() % 2);
            const QByteArray from = randomUrl(random);
            const std::optional<qint64> expected = model.firstFrom(tries, from);
            expectSame(expected, storeFirstFrom(tries, from), "firstFrom", step);
            if (expected && random() % 2 == 0) {
                take(*expected);
                model.find(*expected)->taken = true;
            }
        } else if (choice < 80 && !taken.empty()) {
            // A request ended: its record goes.
            const qint64 id = taken[random() % taken.size()];
            drop(id);
            model.erase(id);
        } else if (choice < 86 && !taken.empty()) {
            const qint64 id = taken[random() % taken.size()];
            retry(id);
            model.find(id)->tries += 1;
        } else if (choice < 93 && !taken.empty()) {
            const qint64 id = taken[random() % taken.size()];
            giveBack(id);
            model.find(id)->taken = false;
        } else if (choice < 94 && pictures() && !taken.empty()) {
            // A picture saved: its record goes in the same step.
            const qint64 id = taken[random() % taken.size()];
            PictureRecord saved;
            saved.originalName = "p" + QByteArray::number(step) + ".jpg";
            saved.pictureName = QString::fromUtf8(saved.originalName);
            saved.diskDirectory = QStringLiteral("/pics/");
            saved.webDirectory = "http://h/";
            saved.size = 10 + step;
            saved.type = UrlJpeg;
            store.appendPicture(saved, "pair", id);
            model.erase(id);
        } else if (choice < 95) {
            // A record not taken goes too (a page fetched elsewhere).
            const std::vector<qint64> waiting = model.ids(false);
            if (!waiting.empty()) {
                const qint64 id = waiting[random() % waiting.size()];
                drop(id);
                model.erase(id);
            }
        } else if (choice < 97) {
            // Several appends in a batch that is not committed: none stays.
            SearchStore::Batch batch(store);
            for (int k = 0; k < 3; ++k)
                append(randomUrl(random));
        } else if (choice < 98) {
            store.returnAllTaken();
            model.returnAll();
        } else if (choice < 99) {
            // A restart: the file alone says what waits.
            store.commitGroup();
            store.openSearchStore(path);
            store.setGroupCommitDelay(GetParam().groupDelayMs);
        }
        expectSame(model.first(), storeFirst(), "first", step);
        ASSERT_EQ(count(), model.count()) << "count at step " << step;
        if (HasFatalFailure())
            return;
    }
    // And the file agrees once read afresh.
    store.commitGroup();
    store.openSearchStore(path);
    model.returnAll();
    store.returnAllTaken();
    expectSame(model.first(), storeFirst(), "first after reopening", kSteps);
    EXPECT_EQ(count(), model.count());
}

INSTANTIATE_TEST_SUITE_P(Tables, WaitingWindowModelTest,
                         ::testing::Values(Scenario{"picturesQueued", 20, true, 1},
                                           Scenario{"picturesAtOnce", 0, true, 2},
                                           Scenario{"pagesQueued", 20, false, 3},
                                           Scenario{"pagesAtOnce", 0, false, 4}),
                         [](const ::testing::TestParamInfo<Scenario> &info) { return std::string(info.param.name); });

// The crawl's own loop, take the first and let it go, reads the file once
// a window's worth of records, not once a record.
TEST(WaitingWindow, handingOutRecordsOneByOneReadsTheFileOnceABatch)
{
    Sandbox sandbox;
    SearchStore store;
    store.createSearchStore(SearchStore::storePath(sandbox.path() + QStringLiteral("/"), QStringLiteral("Loop")));
    store.setGroupCommitDelay(20);
    constexpr int kRecords = 4 * WaitingWindow::kBatch;
    for (int i = 0; i < kRecords; ++i)
        store.appendWaitingPicture("http://h/" + QByteArray::number(i).rightJustified(5, '0') + ".jpg", "r");
    QByteArray previous;
    int handedOut = 0;
    while (const std::optional<WaitingPicture> first = store.firstWaitingPicture()) {
        ASSERT_LT(previous, first->url);
        previous = first->url;
        store.takeWaitingPicture(first->id);
        store.deleteWaitingPicture(first->id);
        ++handedOut;
    }
    EXPECT_EQ(handedOut, kRecords);
    EXPECT_LE(store.waitingWindowLoads(), kRecords / WaitingWindow::kBatch + 2);
}
