#pragma once

#include <QStringList>

// The command-line commands over the controller. Each takes the arguments
// after its name and returns the exit status: 0 done, 130 stopped, 1 error
// (with a one-line reason on stderr), 2 wrong usage.
int RunGetCommand(const QStringList &arguments, bool thumbnails);
int RunBigCommand(const QStringList &arguments);
int RunContinueCommand(const QStringList &arguments);
int RunSearchesCommand(const QStringList &arguments);
int RunPicturesCommand(const QStringList &arguments);
int RunFailuresCommand(const QStringList &arguments);
int RunTickCommand(const QStringList &arguments);
int RunDeleteCommand(const QStringList &arguments);
