#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class Sandbox;

// The built program run as a user would run it, in a sandbox's workspace,
// with no keyring and no session bus.
struct RunResult
{
    int exitCode = -1; // -1: it did not end normally
    QString out;
    QString err;
};

// The environment the program runs in: the sandbox's folders, no keyring.
QProcessEnvironment lumoraEnvironment(const Sandbox &sandbox);
// Started, not waited for: a test may interrupt or kill it.
void startLumoraProcess(QProcess &process, const Sandbox &sandbox, const QStringList &arguments);
// Waits for its end (killed, and a test failure, past timeoutMs).
RunResult finishLumora(QProcess &process, int timeoutMs);
