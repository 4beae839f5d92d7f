/*
 * Works out the workspace folder paths under a base folder, then creates whichever of them are
 * missing. Workspace::under only builds strings and touches nothing on disk. createWorkspace
 * creates each folder in turn, parents before their children, and reports each new one through the
 * callback. It stops with a WorkspaceError at the first folder it cannot make.
 */
#include "search/controller/workspace.h"

#include <QDir>
#include <QFileInfo>

Workspace Workspace::under(const QString &baseFolder)
{
    Workspace w;
    w.baseFolder = baseFolder;
    w.workspaceFolder = baseFolder + QStringLiteral("/Brackwell/Lumora/srl");
    w.sitesFolder = w.workspaceFolder + QStringLiteral("/sites/");
    w.mysearchFolder = w.workspaceFolder + QStringLiteral("/mysearch/");
    w.favoritesFolder = w.workspaceFolder + QStringLiteral("/Favorites");
    w.picturesFolder = w.workspaceFolder + QStringLiteral("/Pictures");
    return w;
}

Workspace createWorkspace(const QString &baseFolder, const std::function<void(const QString &)> &onCreated)
{
    if (baseFolder.isEmpty())
        throw WorkspaceError("Cannot find the application data folder");
    Workspace w = Workspace::under(baseFolder);
    // Parents come before their children here because QDir::mkdir makes one level only; a child
    // listed before its parent would fail.
    const QString order[] = {
        baseFolder + QStringLiteral("/Brackwell"),
        baseFolder + QStringLiteral("/Brackwell/Lumora"),
        w.workspaceFolder,
        w.mysearchFolder,
        w.sitesFolder,
        w.favoritesFolder,
        w.picturesFolder,
    };
    for (const QString &folder : order) {
        // A folder that is already there is neither made again nor reported, so onCreated hears
        // only of new folders.
        if (QFileInfo(folder).isDir())
            continue;
        // Folders made before a failure stay on disk; a later call skips them.
        if (!QDir().mkdir(folder))
            throw WorkspaceError(("Cannot create " + folder).toStdString());
        if (onCreated)
            onCreated(folder);
    }
    return w;
}
