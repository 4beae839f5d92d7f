#include "platform/keychainsecretstore.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>

#include <qt6keychain/keychain.h>

namespace {
// Only touched on the thread that runs the jobs.
int s_jobsAwaitingLateAnswer = 0;

// What a job reported, kept apart from the job: a job that outlives its
// time-out lives on until its backend answers and must not find us gone.
struct Outcome
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

// Runs a job to its end or to the time-out. The job is on the heap and
// deletes itself when it finishes, also when that is after the time-out:
// the keyring backend calls back into the job whenever its answer comes
// (a service that is slow to start answers after half a minute).
Outcome runJob(QKeychain::Job *job, int timeoutMs)
{
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job *done) {
        outcome->finished = true;
        outcome->error = done->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            outcome->text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome->finished)
        loop.exec();
    if (!outcome->finished) {
        ++s_jobsAwaitingLateAnswer;
        QObject::connect(job, &QKeychain::Job::finished, [] { --s_jobsAwaitingLateAnswer; });
    }
    return *outcome;
}

SecretStore::Result resultOf(const Outcome &outcome)
{
    if (!outcome.finished)
        return SecretStore::Result::Unavailable;
    switch (outcome.error) {
    case QKeychain::NoError:
        return SecretStore::Result::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Result::NotFound;
    default:
        return SecretStore::Result::Unavailable;
    }
}
} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int jobTimeoutMs)
    : m_service(std::move(service))
    , m_jobTimeoutMs(jobTimeoutMs)
{ }

int KeychainSecretStore::jobsAwaitingLateAnswer()
{
    return s_jobsAwaitingLateAnswer;
}

SecretStore::Result KeychainSecretStore::read(const QString &key, QString *secret)
{
    if (m_unavailable)
        return Result::Unavailable;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const Outcome outcome = runJob(job, m_jobTimeoutMs);
    const Result result = resultOf(outcome);
    if (result == Result::Ok)
        *secret = outcome.text;
    m_unavailable = result == Result::Unavailable;
    return result;
}

SecretStore::Result KeychainSecretStore::write(const QString &key, const QString &secret)
{
    if (m_unavailable)
        return Result::Unavailable;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    const Result result = resultOf(runJob(job, m_jobTimeoutMs));
    m_unavailable = result == Result::Unavailable;
    return result;
}

SecretStore::Result KeychainSecretStore::remove(const QString &key)
{
    if (m_unavailable)
        return Result::Unavailable;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const Result result = resultOf(runJob(job, m_jobTimeoutMs));
    m_unavailable = result == Result::Unavailable;
    return result == Result::NotFound ? Result::Ok : result;
}
