/*
 * Declares the message-box form of UserPrompts; the owner window is given after construction
 * through setParent.
 */
#pragma once

#include "platform/userprompts.h"

class QWidget;

// Warnings and questions as modal message boxes.
class MessageBoxPrompts : public UserPrompts
{
public:
    void setParent(QWidget *parent) { m_parent = parent; }
    void warn(const QString &text) override;
    bool confirm(const QString &text) override;
    bool offer(const QString &text) override;
    void warnAbout(const QString &subject, const QString &text) override;
    void fail(const QString &text) override;

private:
    // Not owned; it stays null, and boxes stay ownerless, until setParent is called.
    QWidget *m_parent = nullptr;
};
