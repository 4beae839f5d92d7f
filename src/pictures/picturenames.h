#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "html/urlclass.h"

// File names made from web names and page titles.

// Replaces, character by character, what a file name may not hold: the
// control characters U+0000..U+001F and U+007F..U+009F and the nine
// characters " * / : < > ? \ | all become "-". The characters that turn
// the direction of text around (U+202A..U+202E, U+2066..U+2069, U+200E,
// U+200F, U+061C) are removed, since they make "gpj.exe" look like
// "exe.jpg"; leading dots become "-", so no name is hidden or a folder's
// "." or "..". Works on decoded text, so a multi-byte UTF-8 character is
// never cut apart.
QString sanitizeFileName(const QString &name);

// The file name for the last segment of a picture's address, decoded: a
// query keeps its text but moves before the picture's extension, so
// "photo.jpg?w=800" is saved as "photo-w=800.jpg" and opens as the
// picture it is; then the name is cleaned as sanitizeFileName does, and
// blanks at either end, which file managers hide, are dropped.
QString webPictureName(const QString &lastSegment);

// The name ending in an extension of the picture type given: kept when it
// has one ("photo.JPEG" for a JPEG), its picture extension replaced when
// it is another type's ("photo.jpg" holding a PNG becomes "photo.png"),
// and the type's first extension added to any other ("view-id=3" becomes
// "view-id=3.gif"), so the file opens as what it holds. A class that is no
// picture type leaves the name as it is.
QString nameWithTypeExtension(const QString &name, UrlClass type);

// The name cut to at most maxBytes bytes of UTF-8 (what file systems allow
// in one name), on a character boundary; the extension (up to 16
// characters after the last dot) is kept and the stem before it is cut.
QString fitFileName(const QString &name, int maxBytes = 255);

// The name with the date and time put before its last four characters (five
// when they end in "JPEG", ".WEBP" or ".AVIF", any case): "photo.jpg" becomes
// "photo_<date>_<time>.jpg".
// The date is in the locale's short form, the time in its long form without
// a time zone; every ":" of the stamp becomes "-". The clock is read once.
QString stampedName(const QString &name, const QDateTime &when, const QLocale &locale);
QString stampedName(const QString &name);

// The n-th free-name candidate (n >= 2): "a.jpg" gives "a(2).jpg"; a name
// without a dot-extension gets the number at its end.
QString numberedName(const QString &name, int n);
