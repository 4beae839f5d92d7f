#pragma once

#include <QDialog>

// The "Substrings editor" dialog: made once at start, hidden, and shown
// modally whenever the substrings are edited.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);
};
