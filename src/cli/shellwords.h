#pragma once

#include <QString>

class QCommandLineParser;

// Words the program prints for the user to paste back into a shell.

// The word as a POSIX shell reads it back unchanged: bare when it holds only
// characters no shell treats specially, else in single quotes.
QString shellQuoted(const QString &word);

// "lumora COMMAND NAME" ready to paste: NAME quoted, and after "--" when it
// starts with "-", so that it is not read as an option.
QString commandHint(const char *command, const QString &name);

// "lumora: error: REASON (see lumora COMMAND --help)" and a new line; the
// reason may be a sentence of Qt's parser. A null command names lumora --help.
QString usageErrorLine(const char *command, const QString &reason);
// Prints that line on standard error and returns 2, the status of wrong usage.
int usageError(const char *command, const QString &reason);
// Why the parser refused the arguments, an unknown option named as it is
// typed ("--bogus", where Qt's sentence says 'bogus').
QString parserErrorReason(const QCommandLineParser &parser);
