#pragma once

#include <QString>
#include <QStringList>

class QLockFile;

// Lock files beside the files that the window and the command line share.

// Takes a lock that its holders keep only while they rewrite a small file,
// waiting a few seconds for another program to finish. False when it could
// not be taken; reason then says why (another program holds it, or the lock
// file cannot be created and why).
bool lockForWriting(QLockFile &lock, const QString &lockPath, QString *reason);

// Why a lock file could not be created, for a lock whose tryLock failed
// with a permission or unknown error: the folder is read-only, the disk is
// full... read from the file system's own answer.
QString lockFileCreationFailure(const QString &lockPath, bool permissionError);

// The files another live program of this machine has open while it holds
// the lock at lockPath; empty when nobody holds it (or a program that died
// left it) and where the system does not show them (/proc). The lock is
// only read, never tried: trying it would refuse it, for that instant, to a
// program starting a search.
QStringList filesOpenByLockHolder(const QString &lockPath);
