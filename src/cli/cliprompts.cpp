/*
 * Answers and prints a search's warnings and questions on the given stream, never reading input.
 * Each warning is kept in m_warnings; while holding, printing waits until releaseHeldWarnings
 * prints them as warnings or endCommand labels them by exit status.
 */
#include "cli/cliprompts.h"

#include "search/controller/controller.h"

#include <utility>

CliPrompts::CliPrompts(std::FILE *err)
    : m_err(err)
{ }

QString CliPrompts::substringQuestion()
{
    return QStringLiteral("The substrings may not belong to the current URL. Do you want to clear them?");
}

void CliPrompts::warn(const QString &text)
{
    m_warnings.append(text);
    if (m_holding) {
        m_held.append(text);
        return;
    }
    // Outside holding a warning is printed at once, as an error when endsRun says the text ended
    // the run.
    print(m_endsRun && m_endsRun(text) ? "error" : "warning", text);
}

void CliPrompts::print(const char *label, const QString &text)
{
    if (m_beforePrint)
        m_beforePrint();
    // simplified() folds line breaks and repeated spaces, so each message stays on one line.
    std::fprintf(m_err, "lumora: %s: %s\n", label, qPrintable(text.simplified()));
    std::fflush(m_err);
}

void CliPrompts::releaseHeldWarnings()
{
    m_holding = false;
    // exchange leaves m_held empty while its old contents are printed.
    for (const QString &text : std::exchange(m_held, {}))
        print("warning", text);
}

void CliPrompts::endCommand(int exitStatus)
{
    m_holding = false;
    for (const QString &text : std::exchange(m_held, {}))
        print(exitStatus == 0 ? "warning" : "error", text);
}

bool CliPrompts::confirm(const QString &text)
{
    // A run from the command line never costs an older search its pictures;
    // the warning that follows the No is the one line that says why.
    if (Controller::isRemoveOldestSearchQuestion(text))
        return false;
    if (Controller::isDeleteSearchQuestion(text))
        return m_deletePictures;
    // Yes only to the substring question with --clear-substrings-if-missing set; every other
    // printed question gets No.
    const bool answer = text == substringQuestion() && m_clearSubstrings;
    if (m_beforePrint)
        m_beforePrint();
    std::fprintf(m_err, "lumora: question: %s -> %s%s\n", qPrintable(text.simplified()), answer ? "Yes" : "No",
                 text == substringQuestion()
                     ? (answer ? " (--clear-substrings-if-missing)" : " (give --clear-substrings-if-missing for Yes)")
                     : "");
    std::fflush(m_err);
    return answer;
}
