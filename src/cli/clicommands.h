#pragma once

#include <QStringList>

// The command-line commands over the controller. Each takes the arguments
// after its name and returns the exit status: 0 done, 130 stopped, 1 error
// (with a one-line reason on stderr), 2 wrong usage.
int runGetCommand(const QStringList &arguments, bool thumbnails);
int runBigCommand(const QStringList &arguments);
int runContinueCommand(const QStringList &arguments);
int runSearchesCommand(const QStringList &arguments);
int runPicturesCommand(const QStringList &arguments);
int runFailuresCommand(const QStringList &arguments);
int runTickCommand(const QStringList &arguments);
int runDeleteCommand(const QStringList &arguments);
