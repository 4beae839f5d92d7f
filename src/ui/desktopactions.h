#pragma once

#include <QObject>
#include <QString>

class QDBusConnection;
class QImage;
class QUrl;
class QWidget;

// What the desktop does for the picture commands: opening files and
// folders with their programs, the clipboard and the file chooser. The
// windows use the desktop's own (SystemDesktopActions); tests hand in fakes.
class DesktopActions
{
public:
    virtual ~DesktopActions() = default;

    // Opens a file or folder with the program the desktop gives it; false
    // when there is none.
    virtual bool openUrl(const QUrl &url) = 0;
    // Shows the file selected in the file manager, or else opens its folder.
    virtual bool showInFolder(const QString &filePath) = 0;
    virtual void copyText(const QString &text) = 0;
    virtual void copyImage(const QImage &image) = 0;
    // Asks where a copy of a picture goes, starting at suggestedPath; empty
    // when the person cancels.
    virtual QString chooseSaveFile(QWidget *parent, const QString &suggestedPath) = 0;
};

// The desktop's own: QDesktopServices, the file manager's ShowItems call
// on the session bus (without a file manager there, the folder goes to
// openUrl), the application clipboard and the file dialog.
class SystemDesktopActions : public DesktopActions
{
public:
    bool openUrl(const QUrl &url) override;
    bool showInFolder(const QString &filePath) override;
    void copyText(const QString &text) override;
    void copyImage(const QImage &image) override;
    QString chooseSaveFile(QWidget *parent, const QString &suggestedPath) override;

protected:
    // The bus the file manager is asked on: the session bus, which a
    // process connects to once (tests give a bus of their own).
    virtual QDBusConnection bus() const;

private:
    // Parent of the file manager calls not answered yet: one still pending
    // when these actions end goes with them instead of being left behind.
    QObject m_pendingCalls;
};
