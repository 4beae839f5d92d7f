#pragma once

#include <QString>

class Controller;

// The commands that start a search: get any picture, get thumbnails, get
// the big pictures of ticked thumbnails, and continue. They check the
// input, prepare folders, name the search, create its history entry and
// store and start the first request.
class SearchCommands
{
public:
    explicit SearchCommands(Controller &controller);

    void GetAnyPictures();
    void GetThumbnails();
    void GetBigPictures();
    // "&Continue": when the selected history entry is a search.
    void Continue();

    // The warning texts of the start checks.
    static QString missingSubdirectoryText();
    static QString badSubdirectoryText();
    static QString missingUrlText();
    static QString noTickedThumbnailText();

private:
    bool StartSearch();
    void BeginRun();
    void NewSearchEntry(int icon);
    void PrepareBigPictures();

    Controller &m_controller;
};
