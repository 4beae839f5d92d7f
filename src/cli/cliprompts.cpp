#include "cli/cliprompts.h"

#include "search/controller.h"

CliPrompts::CliPrompts(std::FILE *err)
    : m_err(err)
{
}

QString CliPrompts::substringQuestion()
{
    return QStringLiteral("The substrings may not belong to the current URL. Do you want to clear them?");
}

void CliPrompts::warn(const QString &text)
{
    m_warnings.append(text);
    if (m_beforePrint)
        m_beforePrint();
    std::fprintf(m_err, "lumora: warning: %s\n", qPrintable(text.simplified()));
    std::fflush(m_err);
}

bool CliPrompts::confirm(const QString &text)
{
    // A run from the command line never costs an older search its pictures;
    // the warning that follows the No is the one line that says why.
    if (Controller::isRemoveOldestSearchQuestion(text))
        return false;
    if (Controller::isDeleteSearchQuestion(text))
        return m_deletePictures;
    const bool answer = text == substringQuestion() && m_clearSubstrings;
    if (m_beforePrint)
        m_beforePrint();
    std::fprintf(m_err, "lumora: question: %s -> %s%s\n", qPrintable(text.simplified()), answer ? "Yes" : "No",
                 text == substringQuestion() ? (answer ? " (--clear-substrings-if-missing)"
                                                       : " (give --clear-substrings-if-missing for Yes)")
                                             : "");
    std::fflush(m_err);
    return answer;
}
