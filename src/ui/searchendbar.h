#pragma once

#include <QFrame>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
struct SearchSummary;

// What a search that ended tells, in a bar above the gallery until closed:
// how it ended, what it saved where, what failed, what each filter skipped
// and how long it took, with the ways on from there: the folder of its
// pictures and the list of its failures.
class SearchEndBar : public QFrame
{
    Q_OBJECT

public:
    using FolderOpener = std::function<bool(const QUrl &folder)>;

    explicit SearchEndBar(QWidget *parent = nullptr);

    // The text the bar shows for a summary; each line a finding.
    static QString textOf(const SearchSummary &summary, bool stopped);

    void showSummary(const SearchSummary &summary, bool stopped);
    // Lays the bar over the top of `host` as wide as it (a sibling of it,
    // in no layout): coming and going it moves nothing under the pointer.
    void overlay(QWidget *host);
    // Told when "Open folder" found nothing to open the folder with: the
    // path, already on the clipboard.
    static QString noFileManagerText(const QString &folder);
    // How "Open folder" opens it: the desktop's file manager unless a test
    // gives its own.
    void setFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }

    QLabel *summaryLabel() const { return m_text; }
    QPushButton *openFolderButton() const { return m_openFolderButton; }
    QPushButton *showFailuresButton() const { return m_showFailuresButton; }
    QToolButton *closeButton() const { return m_closeButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

Q_SIGNALS:
    // "Show failures": the list of failed addresses is wanted.
    void failuresWanted();

private:
    void placeOverHost();

    QWidget *m_host = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_openFolderButton = nullptr;
    QPushButton *m_showFailuresButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    QString m_folder;
    FolderOpener m_openFolder;
};
