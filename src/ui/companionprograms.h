#pragma once

#include <QString>

class QAction;
class UserPrompts;

// The hand-over to the maker's companion programs: the picture-search
// program beside this one, and the newsgroup program wherever its own
// setting says. Each is started as a process of its own with the single
// argument "homepagea", never through a shell.
class CompanionPrograms
{
public:
    static inline const QString kStartArgument = QStringLiteral("homepagea");

    explicit CompanionPrograms(UserPrompts &prompts);

    // The parent folder of the program's folder with a final "/", empty
    // when the program's folder is the file system's root.
    static QString installRoot(const QString &programFolder);
    static QString pictureSearcherPath(const QString &installRoot);
    static bool pictureSearcherInstalled(const QString &programFolder);
    static bool newsgroupProgramInstalled(const QString &runPath);

    // The menu items name what the program would do, and say so when it is
    // not installed: neither program is one a Linux user would know by name.
    static void describeItems(QAction *pictureSearch, QAction *newsgroups, bool pictureSearcherInstalled,
                              bool newsgroupProgramInstalled);

    // True when the picture-search program was started: this program then
    // closes without asking. A missing program is told; one that cannot be
    // started is told too, and this program stays open.
    bool launchPictureSearcher(const QString &programFolder);
    // Starts the newsgroup program at runPath, or says plainly that it is
    // not installed when there is no file there; no installer of a program
    // for another system is offered.
    void launchNewsgroupProgram(const QString &runPath);

private:
    UserPrompts &m_prompts;
};
