#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

// A workspace folder could not be created; what() is the message shown to
// the user ("Cannot create " and the path).
class WorkspaceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The folders every search and setting lives in. The sites and mysearch
// paths keep their final "/" because file names are appended to them.
struct Workspace
{
    QString baseFolder;
    QString workspaceFolder; // <base>/Brackwell/Lumora/srl
    QString sitesFolder; // <workspace>/sites/
    QString mysearchFolder; // <workspace>/mysearch/
    QString favoritesFolder; // <workspace>/Favorites
    QString picturesFolder; // <workspace>/Pictures

    static Workspace under(const QString &baseFolder);
};

// Creates the workspace folders that are missing, in their fixed order, and
// reports each folder it creates. Throws WorkspaceError on the first folder
// that cannot be made, and when no base folder is known.
Workspace createWorkspace(const QString &baseFolder, const std::function<void(const QString &)> &onCreated = {});
