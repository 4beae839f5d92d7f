#pragma once

#include <QString>

// Pictures are written and deleted only inside the root folder of saved
// pictures. A subdirectory such as ".." or a folder read back from a store
// that names another place must not steer a write or a delete elsewhere.
// The test is on the cleaned path text; symbolic links the user made inside
// the root are the user's own business.

// True when path is the root itself or lies below it.
bool isInsidePicturesRoot(const QString &root, const QString &path);
// True when path lies strictly below the root (a file that may be deleted).
bool isBelowPicturesRoot(const QString &root, const QString &path);
