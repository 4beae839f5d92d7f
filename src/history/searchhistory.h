#pragma once

#include "history/searchhistorynode.h"

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The "My Search" tree as data: the roots "My Search" and "Deleted", the
// searches below the first one (oldest first), the selected entry, and the
// file his.dat that keeps them across runs. A tree view shows it as it is;
// the image index of each entry is in ImageIndexRole for the view's icons.
//
// It owns the current search's node and the changed flag of his.dat: a
// removed node is never left behind as the current search.
class FileSaver;

class SearchHistory : public QAbstractItemModel
{
    Q_OBJECT

public:
    static inline const QString kFileName = QStringLiteral("his.dat");
    // The lock a running search holds, beside his.dat.
    static inline const QString kSearchLockFileName = QStringLiteral("search.lock");
    static constexpr int kMySearchImage = 8;
    static constexpr int kDeletedImage = 10;
    // Search icons: this + 3 x mode + state (0 stopped, 1 running, 2 finished).
    static constexpr int kFirstSearchImage = 12;
    enum Roles
    {
        ImageIndexRole = Qt::UserRole + 1
    };

    explicit SearchHistory(QObject *parent = nullptr);
    ~SearchHistory() override;

    // The mysearch folder, ending in "/": his.dat and the store files live there.
    void setMysearchFolder(const QString &folder) { m_mysearchFolder = folder; }
    const QString &mysearchFolder() const { return m_mysearchFolder; }
    // With a saver his.dat is replaced at once and synced on the saver's
    // thread (FileSaver::replaceNowSyncLater), so no save waits for the
    // disk; without one each save syncs before it returns.
    void setSaver(FileSaver *saver) { m_saver = saver; }
    // searchhisnum: the largest number of searches kept.
    void setCapacity(int capacity) { m_capacity = capacity; }
    int capacity() const { return m_capacity; }
    // Drops the oldest searches beyond the capacity, as loading his.dat
    // would: their store files stay. The current search is never dropped.
    // Sets HistoryChanged when a search went.
    void trimToCapacity();
    // Deletes a search's store file (errors ignored). The store subsystem may
    // close the file first when it is the open one; plain removal otherwise.
    void setStoreRemover(std::function<void(const QString &storePath)> remover);
    // Reads the history icon of the search a store file holds (empty for a
    // file that is no readable store); rebuilding a damaged history needs it.
    void setStoreImageReader(std::function<std::optional<int>(const QString &storePath)> reader);

    SearchHistoryNode *mySearchRoot() const { return m_mySearch.get(); }
    SearchHistoryNode *deletedRoot() const { return m_deleted.get(); }
    int searchCount() const { return int(m_searches.size()); }
    SearchHistoryNode *searchAt(int i) const;
    SearchHistoryNode *lastSearch() const;
    int searchIndexOf(const SearchHistoryNode *node) const; // -1 when not a search of this tree
    bool hasSearchNamed(const QString &name) const;
    // A name no new search may take: a search of the tree has it, its store
    // (name + ".dat") would be one of the workspace's own files in any letter
    // case, or the mysearch folder already holds that store or its journal
    // files in any letter case (a store left behind, or one another program
    // made). Taking it would overwrite that file.
    bool searchNameTaken(const QString &name) const;
    // his.dat or search.lock, as a name or as a store, in any letter case.
    static bool isWorkspaceFileName(const QString &name);
    QStringList searchNames() const;
    // The store file of a search: mysearch folder + name + ".dat". Empty for
    // a root, for a name that would lead out of the mysearch folder, and for
    // one whose store would be a workspace file (an older his.dat may hold
    // a search named "his": removing it must not delete the history).
    QString storePathOf(const SearchHistoryNode *node) const;
    QString filePath() const { return m_mysearchFolder + kFileName; }

    // Replaces the searches by those of his.dat, keeping the last capacity
    // of them (the store files of the dropped ones stay). A missing or
    // unreadable file gives an empty history; a search shown as running is
    // read as stopped. Clears HistoryChanged.
    // A damaged his.dat, or an empty one while stores lie beside it, is
    // renamed aside and the history rebuilt from the stores (through the
    // store image reader) and written; the answer then tells the user what
    // happened, and is empty otherwise.
    QString loadSearchHistory();
    // Rewrites his.dat atomically from the tree: the next program reads the
    // new file as soon as this returns, even when this one is killed then.
    // False when it could not; error then gets the file and the reason.
    bool saveSearchHistory(QString *error = nullptr) const;
    // Saves when HistoryChanged is set and clears it on success; callers run
    // it at the end of every command, so a crash loses no search. A failed
    // write keeps HistoryChanged for the next try.
    bool saveSearchHistoryIfChanged(QString *error = nullptr);

    // A new search: when the tree is full the oldest search and its store
    // file go first; the new node is appended and becomes the current
    // search (the selection stays where it is), and HistoryChanged is set.
    SearchHistoryNode *addSearchNode(const QString &name, int imageIndex);
    void setNodeImage(SearchHistoryNode *node, int imageIndex);
    // Renames a search node (the search took its final name).
    void setNodeText(SearchHistoryNode *node, const QString &text);
    // Removes a search node only (its store file stays).
    void removeSearchNode(SearchHistoryNode *node);
    void removeStoreFile(const QString &storePath) const;

    // The selected entry; the tree view follows it and reports the user's
    // choice through setSelectedNode.
    SearchHistoryNode *selectedNode() const { return m_selected; }
    void setSelectedNode(SearchHistoryNode *node);

    // The node of the search that runs or ran last; null when none or removed.
    SearchHistoryNode *currentSearchNode() const { return m_current; }
    void setCurrentSearchNode(SearchHistoryNode *node) { m_current = node; }
    // his.dat no longer matches the tree.
    bool historyChanged() const { return m_changed; }
    void markChanged() { m_changed = true; }

    QModelIndex indexOfNode(const SearchHistoryNode *node) const;
    SearchHistoryNode *nodeAt(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void selectedNodeChanged(SearchHistoryNode *node);
    // A search node was appended and should be scrolled into view.
    void searchAdded(SearchHistoryNode *node);

private:
    SearchHistoryNode *appendSearch(const QString &name, int imageIndex);
    void forget(const SearchHistoryNode *node);

    QString m_mysearchFolder;
    FileSaver *m_saver = nullptr;
    int m_capacity = 18;
    std::function<void(const QString &)> m_removeStore;
    std::function<std::optional<int>(const QString &)> m_readStoreImage;
    std::unique_ptr<SearchHistoryNode> m_mySearch;
    std::unique_ptr<SearchHistoryNode> m_deleted;
    std::vector<std::unique_ptr<SearchHistoryNode>> m_searches;
    SearchHistoryNode *m_selected = nullptr;
    SearchHistoryNode *m_current = nullptr;
    bool m_changed = false;
};
