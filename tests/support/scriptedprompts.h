#pragma once

#include "platform/userprompts.h"

#include <QList>
#include <QStringList>

// Answers questions from a script and records every text it was shown.
class ScriptedPrompts : public UserPrompts
{
public:
    void warn(const QString &text) override { warnings.append(text); }
    bool confirm(const QString &text) override
    {
        questions.append(text);
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }

    QStringList warnings;
    QStringList questions;
    QList<bool> answers;
    bool defaultAnswer = false;
};
