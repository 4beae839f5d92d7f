#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class UserPrompts;

// The hand-over to the maker's companion programs: the picture-search
// program beside this one, and the newsgroup program wherever its own
// setting says. Each is started as a process of its own with the single
// argument "homepagea", never through a shell.
class CompanionPrograms
{
public:
    static inline const QString kStartArgument = QStringLiteral("homepagea");

    // openAddress shows an address in the desktop's browser.
    CompanionPrograms(UserPrompts &prompts, std::function<void(const QUrl &)> openAddress);

    // The parent folder of the program's folder with a final "/", empty
    // when the program's folder is the file system's root.
    static QString InstallRoot(const QString &programFolder);
    static QString PictureSearcherPath(const QString &installRoot);
    // Where the newsgroup program's installer is downloaded; the default
    // host when the one given is not a host name.
    static QUrl NewsgroupInstallerAddress(const QString &makerHost);

    // True when the picture-search program was started: this program then
    // closes without asking. A missing program is told; one that cannot be
    // started is told too, and this program stays open.
    bool LaunchPictureSearcher(const QString &programFolder);
    // Starts the newsgroup program at runPath, or offers its installer when
    // there is no file there.
    void LaunchNewsgroupProgram(const QString &runPath, const QString &makerHost);

private:
    UserPrompts &m_prompts;
    std::function<void(const QUrl &)> m_openAddress;
};
