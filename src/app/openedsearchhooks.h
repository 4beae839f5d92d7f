#pragma once

#include "history/searchhistoryhooks.h"

class Controller;

// What opening and deleting a search from the history needs of the store,
// the parameter record and the views.
class OpenedSearchHooks : public SearchHistoryHooks
{
public:
    explicit OpenedSearchHooks(Controller &controller);

    void saveAndCloseCurrentStore() override;
    void closeCurrentStore() override;
    void openSearchStore(const QString &storePath) override;
    QStringList listedPictureFiles() override;
    void clearPictureList() override;
    void clearPicture() override;
    void showCounters() override;
    void refreshViewsAfterOpen() override;
    void setCaption(const QString &caption) override;

private:
    Controller &m_controller;
};
