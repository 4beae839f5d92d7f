#pragma once

#include <QString>

class QWidget;

// The help window of "&Contents": the contents, index and search of our
// help collection beside the page they lead to, opening on `page` (a file
// name of the collection; the first page when empty). It deletes itself
// when closed. Links between pages are followed inside it; web links go to
// the desktop's browser.
QWidget *createHelpWindow(QWidget *parent, const QString &page = QString());

// Shows the one help window (made on first use) at `page`, a file of the
// collection ("options.html", "history.html#deleted"), and raises it. It
// belongs to the top window `from` lives in; opened from a modal dialog it
// stays usable while the dialog is open and outlives it.
void showHelpPage(QWidget *from, const QString &page);

// The page that tells about `widget`: the "helpPage" property of the
// widget or of the nearest window or parent that has one, else the main
// window's page.
QString helpPageFor(const QWidget *widget);

// Gives `window` (a dialog, a window of its own) F1 for `page`.
void addHelpKey(QWidget *window, const QString &page);
