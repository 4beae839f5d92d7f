#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The six tables of a search store, by the names the program uses for them.
enum class StoreTable { T_Listboxs, T_Listbox1, T_Listbox7, T_Listbox9, T_Listbox2, T_Listview1 };

// The table of a name, matched without regard to case ("T_listbox1").
std::optional<StoreTable> StoreTableNamed(const QString &name);
const char *StoreTableName(StoreTable table);

// A record of the pages-waiting table.
struct WaitingPage
{
    qint64 id = 0; // the record's key, for deleting it
    QByteArray Url;
    QByteArray Str; // the link record text
    int Level = 0;
};

// A record of the pictures-waiting table.
struct WaitingPicture
{
    qint64 id = 0;
    QByteArray Url;
    QByteArray Str;
};

// A record of the picture table. The two address parts stay bytes as they
// came from the page; the file name and folder are texts of the file system.
struct PictureRecord
{
    qint64 id = 0; // the record's key; 0 before it is stored
    QByteArray OriginalName;
    QByteArray WebDirectory;
    QString PictureName;
    QString DiskDirectory; // ends with "/"
    qint64 Size = 0;
    int Width = 0;
    int Height = 0;
    int Type = 0; // URL class: 0 JPEG, 1 GIF, 4 PNG
    int Checked = 0;
};

// A picture record with the pair row that belongs to it.
struct PictureWithPair
{
    PictureRecord picture;
    QByteArray UrlRef;
};
