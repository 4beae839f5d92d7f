#pragma once

#include <QString>

// How the core asks the person in front of it. The GUI answers with message
// boxes, the command line with its options, tests with scripted answers.
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    // A modal warning with an OK button.
    virtual void warn(const QString &text) = 0;
    // A confirmation with Yes and No; true means Yes.
    virtual bool confirm(const QString &text) = 0;
};
