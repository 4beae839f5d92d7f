#pragma once

#include <QString>

class QWidget;

// The help window of "&Contents": the contents, index and search of our
// help collection beside the page they lead to, opening on `page` (a file
// name of the collection; the first page when empty). It deletes itself
// when closed.
QWidget *CreateHelpWindow(QWidget *parent, const QString &page = QString());
