#include "lumoraprocess.h"

#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>

QProcessEnvironment lumoraEnvironment(const Sandbox &sandbox)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), sandbox.dataHome());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox.configHome());
    env.insert(QStringLiteral("LUMORA_NO_KEYRING"), QStringLiteral("1"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

void startLumoraProcess(QProcess &process, const Sandbox &sandbox, const QStringList &arguments)
{
    process.setProcessEnvironment(lumoraEnvironment(sandbox));
    process.start(QStringLiteral(LUMORA_BINARY), arguments);
    EXPECT_TRUE(process.waitForStarted(10000)) << "lumora did not start";
}

RunResult finishLumora(QProcess &process, int timeoutMs)
{
    RunResult result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        ADD_FAILURE() << "lumora did not end in time";
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
