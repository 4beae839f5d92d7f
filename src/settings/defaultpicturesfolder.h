#pragma once

#include <QString>

// Where a new settings file sends the pictures: a "Lumora" folder in the
// desktop's Pictures folder (xdg-user-dir PICTURES), where the user looks
// for pictures and a file manager shows them. fallback when the desktop
// names no Pictures folder.
QString defaultPicturesFolder(const QString &fallback);
