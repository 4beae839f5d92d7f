/*
 * Turns the UserPrompts calls into modal Qt message boxes over the widget given to setParent.
 * Every box is titled with the application name except in warnAbout, whose title comes from the
 * caller. confirm and offer both ask Yes or No and return true only when Yes is pressed.
 */
#include "ui/messageboxprompts.h"

#include "search/controller/controller.h"

#include <QApplication>
#include <QMessageBox>

void MessageBoxPrompts::warn(const QString &text)
{
    // Until setParent is called m_parent is null, and the box then opens without an owner window.
    QMessageBox::warning(m_parent, QApplication::applicationName(), text, QMessageBox::Ok);
}

void MessageBoxPrompts::warnAbout(const QString &subject, const QString &text)
{
    QMessageBox::warning(m_parent, subject, text, QMessageBox::Ok);
}

void MessageBoxPrompts::fail(const QString &text)
{
    QMessageBox::critical(m_parent, QApplication::applicationName(), text, QMessageBox::Ok);
}

// The default button decides what Enter does: No for the delete-search question, Yes for any other
// text.
bool MessageBoxPrompts::confirm(const QString &text)
{
    // Enter must not throw away a search and its pictures.
    const QMessageBox::StandardButton byDefault =
        Controller::isDeleteSearchQuestion(text) ? QMessageBox::No : QMessageBox::Yes;
    return QMessageBox::question(m_parent, QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                                 byDefault)
        == QMessageBox::Yes;
}

bool MessageBoxPrompts::offer(const QString &text)
{
    // No default button is passed here, so which of Yes and No takes Enter is left to Qt.
    return QMessageBox::information(m_parent, QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}
