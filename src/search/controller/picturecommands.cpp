#include "search/controller/picturecommands.h"
#include "search/searchlog.h"

#include "html/linkrecord.h"
#include "html/urlclass.h"
#include "pictures/picturedigest.h"
#include "platform/userprompts.h"
#include "search/steps/crawlcounters.h"
#include "search/controller/crawldisplay.h"
#include "search/steps/crawlstate.h"
#include "search/views/picturepagemodel.h"
#include "settings/settingsrecords.h"
#include "store/searchstore.h"
#include "store/storenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The ascending index of each column, by its stored name; Height has none.
const char *const kAscendingIndexes[] = {
    StoreNames::kPicturesByOriginalName.stored.data(),
    StoreNames::kPicturesByWebDirectory.stored.data(),
    StoreNames::kPicturesByPictureName.stored.data(),
    StoreNames::kPicturesByDiskDirectory.stored.data(),
    StoreNames::kPicturesBySize.stored.data(),
    StoreNames::kPicturesByWidth.stored.data(),
    nullptr,
};
// The ticks are set in the window: its own command is the one to name.
const QString kWindowBigCommand = QStringLiteral("Download > Run > Get big size pictures");
} // namespace

PictureCommands::PictureCommands(const Parts &parts)
    : m_(parts)
{ }

template <typename F>
bool PictureCommands::write(F &&change)
{
    if (!m_.store.isOpen())
        return false;
    try {
        change();
        return true;
    } catch (const std::exception &error) {
        m_.prompts.warn(QString::fromUtf8(error.what()));
        return false;
    }
}

SearchStore &PictureCommands::shownStore() const
{
    return m_.pages.showsOtherSearch() ? m_.browsedStore : m_.store;
}

bool PictureCommands::refusedWhileBrowsing()
{
    if (!m_.pages.showsOtherSearch())
        return false;
    m_.prompts.warn(QStringLiteral("The pictures shown belong to another search than the one running: they can be "
                                   "ticked or deleted once the running search ends."));
    return true;
}

int PictureCommands::sortByColumn(int column)
{
    if (column < 0 || column >= PicturePageModel::ColumnCount)
        return sortArrowColumn();
    if (const char *ascending = kAscendingIndexes[column]) {
        const QString name = QString::fromLatin1(ascending);
        // The first click sorts up, the second down, the third goes back
        // to the order the pictures came in.
        const QString descending = name + QStringLiteral("Descend");
        const QString now = shownStore().pictureOrder();
        shownStore().setPictureOrder(now == name ? descending : now == descending ? QString() : name);
    }
    m_.pages.showPage(PicturePageModel::PageCommand::First);
    return column == PicturePageModel::Height ? -1 : sortArrowColumn();
}

int PictureCommands::sortArrowColumn() const
{
    const QString order = shownStore().pictureOrder();
    for (int column = 0; column < PicturePageModel::ColumnCount; ++column)
        if (kAscendingIndexes[column]
            && (order == QLatin1StringView(kAscendingIndexes[column])
                || order == QLatin1StringView(kAscendingIndexes[column]) + QStringLiteral("Descend")))
            return column;
    return -1;
}

bool PictureCommands::sortDescending() const
{
    return shownStore().pictureOrder().endsWith(QStringLiteral("Descend"));
}

QString PictureCommands::notTickedText(qint64 pictures, const QString &bigCommand)
{
    return QStringLiteral("%1 picture(s) not inside a link were not ticked: each is already its own big picture, "
                          "and %2 keeps it.")
        .arg(pictures)
        .arg(bigCommand);
}

void PictureCommands::setChecked(int row, bool checked)
{
    if (refusedWhileBrowsing())
        return;
    const PictureRecord *record = m_.pages.recordAt(row);
    if (!record || !write([&] { m_.store.setPictureChecked(record->id, checked); }))
        return;
    // The store refuses a tick to a picture that is its own big picture.
    const bool nowChecked = checked && m_.store.pictureChecked(record->id);
    m_.pages.setRowChecked(row, nowChecked);
    if (checked && !nowChecked)
        m_.prompts.warn(notTickedText(1, kWindowBigCommand));
}

void PictureCommands::toggleChecked(int row)
{
    if (const PictureRecord *record = m_.pages.recordAt(row))
        setChecked(row, record->ticked != 1);
}

void PictureCommands::setAllChecked(bool checked)
{
    if (refusedWhileBrowsing())
        return;
    if (m_.pages.rowCount() == 0 || !write([&] { m_.store.setAllPicturesChecked(checked); }))
        return;
    showStoredTicks();
    if (const qint64 own = checked ? m_.store.ownBigPictureCount() : 0)
        m_.prompts.warn(notTickedText(own, kWindowBigCommand));
}

void PictureCommands::setCheckedInDirectory(int row, bool checked)
{
    const PictureRecord *record = m_.pages.recordAt(row);
    if (!record || refusedWhileBrowsing())
        return;
    const QByteArray directory = record->webDirectory;
    if (write([&] { m_.store.setPicturesCheckedInDirectory(directory, checked); }))
        showStoredTicks();
}

void PictureCommands::showStoredTicks()
{
    m_.pages.storedTicksChanged();
    // The store ticks only pictures with a link; the rows show what it did.
    for (int row = 0; row < m_.pages.rowCount(); ++row)
        if (const PictureRecord *record = m_.pages.recordAt(row))
            m_.pages.setRowChecked(row, m_.store.pictureChecked(record->id));
}

bool PictureCommands::deletePicture(int row)
{
    if (m_.state.phase.running()) {
        m_.prompts.warn(QStringLiteral("Cannot delete an item while downloading."));
        return false;
    }
    const PictureRecord *record = m_.pages.recordAt(row);
    if (!record)
        return false;
    Deleted deleted{*record, {}, {}};
    const QString file = deleted.record.filePath();
    // The pair row goes with the record: kept, so an undo brings it back.
    try {
        for (const PictureWithPair &pair : m_.store.picturesWithPairs())
            if (pair.picture.id == deleted.record.id)
                deleted.urlRef = pair.pairRow;
    } catch (const std::exception &error) {
        // The picture still goes; an undo brings it back without its pair.
        qCWarning(lcSearch) << "the pair of a deleted picture could not be read:" << error.what();
    }
    if (QFileInfo::exists(file) && !QFile::moveToTrash(file, &deleted.trashedAt)) {
        m_.prompts.warn(QStringLiteral("%1 could not be moved to the trash; it was not deleted.").arg(file));
        return false;
    }
    if (!write([&] { m_.store.deletePicture(deleted.record.id); })) {
        if (!deleted.trashedAt.isEmpty())
            QFile::rename(deleted.trashedAt, file);
        return false;
    }
    m_undo = deleted;
    m_.counters.pictureDeleted();
    m_.pages.rowDeleted(row);
    if (m_.pages.pictureCount() == 0)
        m_.display.clearPictureViewer();
    return true;
}

QString PictureCommands::undoableDeletion() const
{
    return m_undo ? m_undo->record.pictureName : QString();
}

bool PictureCommands::undoDelete()
{
    if (!m_undo || m_.state.phase.running())
        return false;
    const Deleted deleted = *m_undo;
    const QString file = deleted.record.filePath();
    if (!deleted.trashedAt.isEmpty()) {
        if (QFileInfo::exists(file)) {
            m_.prompts.warn(QStringLiteral("%1 is there again; the deleted picture stays in the trash.").arg(file));
            return false;
        }
        QDir().mkpath(deleted.record.diskDirectory);
        if (!QFile::rename(deleted.trashedAt, file)) {
            m_.prompts.warn(QStringLiteral("%1 is no longer in the trash.").arg(deleted.record.pictureName));
            m_undo.reset();
            return false;
        }
        // The trash's note of where the file came from goes with it.
        const QFileInfo trashed(deleted.trashedAt);
        QFile::remove(trashed.dir().absoluteFilePath(QStringLiteral("../info/") + trashed.fileName()
                                                     + QStringLiteral(".trashinfo")));
    }
    PictureRecord record = deleted.record;
    record.id = 0;
    // The record read back has no digest; without it a later copy of the
    // same bytes would not be known as a duplicate.
    QFile bytes(file);
    if (bytes.open(QIODevice::ReadOnly))
        record.digest = pictureDigest(bytes.readAll());
    // Committed at once: the gallery shows a picture once its write is
    // committed, and the user's undo should last a crash too.
    if (!write([&] {
            m_.store.appendPicture(record, deleted.urlRef);
            m_.store.commitGroup();
        })) {
        if (!deleted.trashedAt.isEmpty())
            QFile::moveToTrash(file);
        return false;
    }
    m_undo.reset();
    m_.counters.pictureRestored();
    const qint64 page = m_.pages.currentPage();
    m_.pages.showSearchPictures();
    m_.pages.showPageNumber(page);
    return true;
}

bool PictureCommands::deletePictureWithId(qint64 id)
{
    if (m_.state.phase.running()) {
        m_.prompts.warn(QStringLiteral("Cannot delete an item while downloading."));
        return false;
    }
    const int row = m_.pages.rowOfRecord(id);
    return row >= 0 && deletePicture(row);
}

int PictureCommands::retryFailures()
{
    if (m_.state.phase.running() || !m_.store.isOpen())
        return 0;
    int pages = 0;
    int pictures = 0;
    const bool done = write([&] {
        SearchStore::Batch batch(m_.store);
        // Only failures are tried again: a refusal or a skip would come out
        // the same. Each address leaves the list as it waits again.
        const QList<FailedAddress> failures = m_.store.failures();
        for (const FailedAddress &failure : failures) {
            if (failure.kind != AddressEnd::Failed)
                continue;
            const UrlClass kind = classifyUrl(failure.url);
            FoundLink link;
            link.url = failure.url;
            link.kind = kind;
            if (isPictureClass(kind)) {
                if (m_.store.pictureSaved(failure.url) || !m_.store.forgetFailure(failure.url))
                    continue;
                m_.store.appendWaitingPicture(failure.url, encodeLinkRecord(link));
                ++pictures;
            } else if (kind == UrlPage) {
                if (!m_.store.forgetFailure(failure.url))
                    continue;
                // An error page is read for its links and so counts as
                // fetched: it has to be forgotten to be fetched again. Its
                // depth was not kept with it: at the last level it is
                // fetched with its pictures and widens the search no further.
                m_.store.forgetFetchedPage(failure.url);
                m_.store.appendWaitingPage(failure.url, encodeLinkRecord(link), m_.parameters.maxLevel);
                ++pages;
            }
        }
        batch.commit();
    });
    if (!done || pages + pictures == 0)
        return 0;
    m_.counters.failuresRequeued(pages, pictures);
    CommandStates states = m_.display.commandStates();
    states.continueEnabled = true;
    m_.display.setCommandStates(states);
    return pages + pictures;
}
