#pragma once

#include <QSize>

class QWidget;

// An empty sunken pane for a tool window whose content is still to come;
// the size hint lets the main window share its room out sensibly.
QWidget *placeholderPane(QWidget *parent, const QSize &sizeHint);
