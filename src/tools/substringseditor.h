#pragma once

#include <QDialog>

#include <functional>

class Controller;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QUrl;

// The "Substrings editor" dialog: made once at start, hidden, and shown
// modally whenever the substrings are edited. It edits the controller's
// substring lines for the address in the URL box.
class SubstringsEditor : public QDialog
{
    Q_OBJECT

public:
    // startAddress gives the URL box's text each time the dialog opens.
    SubstringsEditor(Controller &controller, std::function<QString()> startAddress, QWidget *parent = nullptr);

    QLabel *addressLabel() const { return m_address; }
    QPlainTextEdit *substringsEdit() const { return m_substrings; }
    QToolButton *viewPageButton() const { return m_viewPage; }

    // How the start page is opened in the browser (the desktop's handler
    // unless a test gives its own).
    void setPageOpener(std::function<void(const QUrl &)> opener) { m_openPage = std::move(opener); }

    void pasteFromClipboard();
    void clearSubstringBox();
    void applySubstrings();
    void openStartPage();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Controller &m_controller;
    std::function<QString()> m_startAddress;
    std::function<void(const QUrl &)> m_openPage;
    QLabel *m_address = nullptr;
    QPlainTextEdit *m_substrings = nullptr;
    QToolButton *m_viewPage = nullptr;
};
