#pragma once

class QWidget;

// The help window of "&Contents": the contents, index and search of our
// help collection beside the page they lead to. It deletes itself when
// closed.
QWidget *CreateHelpWindow(QWidget *parent);
