#include "platform/keychainsecretstore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {
constexpr int kJobTimeoutMs = 5000;

// Runs a job to its end or to the time-out; true when it finished.
bool runJob(QKeychain::Job &job)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kJobTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec();
    return finished;
}

SecretStore::Result resultOf(const QKeychain::Job &job, bool finished)
{
    if (!finished)
        return SecretStore::Result::Unavailable;
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Result::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Result::NotFound;
    default:
        return SecretStore::Result::Unavailable;
    }
}
} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service))
{
}

SecretStore::Result KeychainSecretStore::read(const QString &key, QString *secret)
{
    if (m_unavailable)
        return Result::Unavailable;
    QKeychain::ReadPasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    const Result result = resultOf(job, runJob(job));
    if (result == Result::Ok)
        *secret = job.textData();
    m_unavailable = result == Result::Unavailable;
    return result;
}

SecretStore::Result KeychainSecretStore::write(const QString &key, const QString &secret)
{
    if (m_unavailable)
        return Result::Unavailable;
    QKeychain::WritePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setTextData(secret);
    const Result result = resultOf(job, runJob(job));
    m_unavailable = result == Result::Unavailable;
    return result;
}

SecretStore::Result KeychainSecretStore::remove(const QString &key)
{
    if (m_unavailable)
        return Result::Unavailable;
    QKeychain::DeletePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    const Result result = resultOf(job, runJob(job));
    m_unavailable = result == Result::Unavailable;
    return result == Result::NotFound ? Result::Ok : result;
}
