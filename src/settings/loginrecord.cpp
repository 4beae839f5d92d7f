/*
 * Writes and reads the pipe-separated login and proxy record. appendFields lays out eight fields
 * in a fixed order, buildLoginRecord adds the two reserved fields, and the readers walk the same
 * order with nextField. Writers and readers must keep this order in step, since the fields carry
 * no names.
 */
#include "settings/loginrecord.h"

#include "settings/readrules.h"
#include "settings/settingsrecords.h"

using ReadRules::nextField;

QByteArray defaultLoginRecord()
{
    // The ten fields are: login off, empty user and password, proxy off, four empty proxy fields,
    // reserved number 0 and reserved flag 0.
    return QByteArrayLiteral("0|||0|||||0|0|");
}

namespace {
void appendFields(QByteArray &plain, const SearchParameters &p, const LoginRecordPasswords &passwords)
{
    const auto add = [&plain](const QByteArray &field) {
        plain += field;
        plain += '|';
    };
    add(ReadRules::flagText(p.loginEnabled));
    add(p.loginUser.toUtf8());
    add(passwords.login);
    add(ReadRules::flagText(p.proxyEnabled));
    add(p.proxyAddress.toUtf8());
    add(p.proxyPort.toUtf8());
    add(p.proxyUser.toUtf8());
    add(passwords.proxy);
}
} // namespace

void appendLoginFields(QByteArray &plain, const SearchParameters &p)
{
    appendFields(plain, p, {}); // the passwords are kept in the keyring
}

LoginRecordPasswords passwordsOfLoginRecord(const QByteArray &plain)
{
    qsizetype pos = 0;
    LoginRecordPasswords passwords;
    // This skips the login flag and user to reach the login password (field 3), then skips fields
    // 4 to 7 to reach the proxy password (field 8).
    nextField(plain, pos);
    nextField(plain, pos);
    passwords.login = nextField(plain, pos);
    for (int field = 4; field <= 7; ++field)
        nextField(plain, pos);
    passwords.proxy = nextField(plain, pos);
    return passwords;
}

void readLoginFields(const QByteArray &plain, qsizetype &pos, SearchParameters &p)
{
    // A name and its password come back together: a record without the
    // password (it lives in the keyring) keeps the one held only for the
    // same name, or another search's name would log in with this one's
    // password.
    const auto readPair = [&plain, &pos](QString &user, QString &password) {
        const QString name = QString::fromUtf8(nextField(plain, pos));
        const QByteArray given = nextField(plain, pos);
        // For example, with user1 held together with a password, a record of user1 with an empty
        // password keeps it, while a record of user2 with an empty password clears it.
        if (!given.isEmpty())
            password = QString::fromUtf8(given);
        else if (name != user)
            password.clear();
        user = name;
    };
    p.loginEnabled = ReadRules::flagZero(nextField(plain, pos));
    readPair(p.loginUser, p.loginPassword);
    p.proxyEnabled = ReadRules::flagZero(nextField(plain, pos));
    p.proxyAddress = QString::fromUtf8(nextField(plain, pos));
    p.proxyPort = QString::fromUtf8(nextField(plain, pos));
    readPair(p.proxyUser, p.proxyPassword);
}

QByteArray buildLoginRecord(const SearchParameters &p, const LoginRecordPasswords &passwords)
{
    QByteArray text;
    appendFields(text, p, passwords);
    // Only the full record carries the two reserved fields after the eight login and proxy fields.
    text += ReadRules::numberText(p.reservedNumber) + '|';
    text += ReadRules::flagText(p.reservedFlag) + '|';
    return text;
}

void readLoginRecord(const QByteArray &plain, SearchParameters &p)
{
    qsizetype pos = 0;
    readLoginFields(plain, pos, p);
    p.reservedNumber = ReadRules::number(nextField(plain, pos));
    // flagOne reads the reserved flag as off unless its text is exactly "1", so a record cut short
    // leaves it off.
    p.reservedFlag = ReadRules::flagOne(nextField(plain, pos));
}
