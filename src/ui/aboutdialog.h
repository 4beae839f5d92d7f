#pragma once

#include <QDialog>

// "About": the program's icon, name and version, and the maker's home page
// as a link the browser opens.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    AboutDialog(const QString &homePage, QWidget *parent = nullptr);
};
