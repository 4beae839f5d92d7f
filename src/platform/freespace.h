#pragma once

#include <QString>
#include <QStringList>

// Where a run that stopped on a write fault writes, and how much room is
// left there: each folder's disk once, with its free space, so that a full
// disk is named rather than guessed at.
//   "0 bytes free on the disk of /home/u/Pictures/Grid/"
QString freeSpaceNote(const QStringList &folders);
// 0 bytes, 512 bytes, 12 KB, 3.4 MB, 1.2 GB.
QString byteSizeText(qint64 bytes);
