/*
 * Carries out, over the shared Controller, the steps the search history asks for when a stored
 * search is opened or deleted: saving and closing the current store, opening another and reading
 * its parameter record, listing its picture files, and refreshing the views. Every hook reaches
 * the store, run, state and settings through the Controller, so all of them act on the same open
 * search. openSearchStore reads the record before announcing the opened search, and
 * refreshViewsAfterOpen then derives the command states from what that store holds.
 */
#include "app/openedsearchhooks.h"

#include "app/controller.h"

OpenedSearchHooks::OpenedSearchHooks(Controller &controller)
    : m_controller(controller)
{
}

void OpenedSearchHooks::saveAndCloseCurrentStore()
{
    // The parameter record of the current search is saved before its store is closed.
    m_controller.saveParameterRecord();
    m_controller.searchStore().CloseSearchStore();
}

void OpenedSearchHooks::closeCurrentStore()
{
    m_controller.searchStore().CloseSearchStore();
}

void OpenedSearchHooks::openSearchStore(const QString &storePath)
{
    SearchStore &store = m_controller.searchStore();
    store.OpenSearchStore(storePath);
    // A store without a parameter record leaves the current extras, state and parameters
    // untouched; only an existing record overwrites them.
    if (const std::optional<QByteArray> record = store.LoadParameterRecord())
        ReadParameterRecord(*record, m_controller.run().extras, m_controller.state(),
                            m_controller.searchParameters());
    // Emitted after the record is read, so listeners see the opened search's parameters.
    Q_EMIT m_controller.searchOpened();
}

QStringList OpenedSearchHooks::listedPictureFiles()
{
    QStringList files;
    SearchStore &store = m_controller.searchStore();
    // A closed store gives an empty list, not an error.
    if (!store.isOpen())
        return files;
    for (const PictureWithPair &row : store.PicturesWithPairs())
        files.append(row.picture.DiskDirectory + row.picture.PictureName);
    return files;
}

void OpenedSearchHooks::clearPictureList()
{
    Q_EMIT m_controller.pictureListCleared();
}

void OpenedSearchHooks::clearPicture()
{
    Q_EMIT m_controller.pictureViewerCleared();
}

void OpenedSearchHooks::showCounters()
{
    m_controller.fetchSlots().ShowCounters();
}

void OpenedSearchHooks::refreshViewsAfterOpen()
{
    CrawlState &state = m_controller.state();
    SearchStore &store = m_controller.searchStore();
    SearchRun &run = m_controller.run();

    Q_EMIT m_controller.substringsChanged(run.extras.substringLines);
    // Check boxes show only for a thumbnail search (SearchMode 1), the same rule StartSearch
    // applies.
    run.pictureListCheckBoxes = state.SearchMode == 1;
    Q_EMIT m_controller.pictureListCheckBoxesChanged(run.pictureListCheckBoxes);

    CommandStates commands = m_controller.commandStates();
    // The store's queries may throw; then both commands are disabled instead of the exception
    // leaving the open.
    try {
        commands.getBigPicturesEnabled = store.isOpen() && store.RecordCount(StoreTable::T_Listbox2) > 0;
        commands.continueEnabled = store.isOpen() && (store.WaitingPictureCount() > 0 || store.WaitingPageCount() > 0);
    } catch (const std::exception &) {
        commands.getBigPicturesEnabled = false;
        commands.continueEnabled = false;
    }
    commands.favoritesAddEnabled = true;
    m_controller.setCommandStates(commands);

    m_controller.settingsStore().SaveSearchParameters(m_controller.searchParameters());
    // Timer2 is stopped before the times and counters of the opened search are shown.
    m_controller.fetchSlots().Timer2().stop();
    m_controller.fetchSlots().ShowTimes();
    m_controller.fetchSlots().ShowCounters();
}

void OpenedSearchHooks::setCaption(const QString &caption)
{
    m_controller.setCaption(caption);
}
