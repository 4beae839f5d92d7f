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
    // An offer rather than a warning: Yes and No under the information
    // icon. Where icons do not show, it is a confirmation like any other.
    virtual bool offer(const QString &text) { return confirm(text); }
    // A warning about one subject (a window's own), which names it where a
    // title shows; elsewhere a warning like any other.
    virtual void warnAbout(const QString &subject, const QString &text)
    {
        Q_UNUSED(subject);
        warn(text);
    }
    // A failure that ends the program, under the critical icon where icons
    // show; elsewhere a warning like any other.
    virtual void fail(const QString &text) { warn(text); }
};
