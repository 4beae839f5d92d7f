#pragma once

#include "platform/userprompts.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

// The warnings and questions of a search, answered from the command line's
// options and printed, never waited for. The substring question is answered
// by --clear-substrings-if-missing (default No); every other question No, so
// a full history never loses a search with pictures to a command-line run
// (that question is not printed: the warning after it gives the reason).
// Whether a deleted search takes its pictures along is the delete command's
// to say (--keep-pictures); it reports what it removed, so the question is
// not printed.
class CliPrompts : public UserPrompts
{
public:
    explicit CliPrompts(std::FILE *err = stderr);

    void warn(const QString &text) override;
    bool confirm(const QString &text) override;

    void setClearSubstringsIfMissing(bool clear) { m_clearSubstrings = clear; }
    void setDeletePicturesWithSearch(bool remove) { m_deletePictures = remove; }
    // Called before a status line is printed over: a live line is cleared first.
    void setBeforePrint(std::function<void()> beforePrint) { m_beforePrint = std::move(beforePrint); }

    // A warning is an error when the command fails because of it, which is
    // known only later: until the run goes on (releaseHeldWarnings) or the
    // command ends (endCommand) warnings are held. While a run goes on they
    // are printed at once, as errors when endsRun says the text ended it.
    void holdWarnings() { m_holding = true; }
    void releaseHeldWarnings();
    void setEndsRun(std::function<bool(const QString &)> endsRun) { m_endsRun = std::move(endsRun); }
    // Prints what is still held: errors unless the exit status is 0.
    void endCommand(int exitStatus);

    const QStringList &warnings() const { return m_warnings; }
    QString lastWarning() const { return m_warnings.isEmpty() ? QString() : m_warnings.last(); }

    static QString substringQuestion();

private:
    std::FILE *m_err;
    bool m_clearSubstrings = false;
    bool m_deletePictures = false;
    QStringList m_warnings;
    std::function<void()> m_beforePrint;
    std::function<bool(const QString &)> m_endsRun;
    bool m_holding = false;
    QStringList m_held;

    void print(const char *label, const QString &text);
};
