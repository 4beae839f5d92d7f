#include "settings/loginrecord.h"

#include "settings/readrules.h"
#include "settings/settingsrecords.h"

using ReadRules::nextField;

QByteArray defaultLoginRecord()
{
    return QByteArrayLiteral("0|||0|||||0|0|");
}

namespace {
void appendFields(QByteArray &plain, const SearchParameters &p, const LoginRecordPasswords &passwords)
{
    const auto add = [&plain](const QByteArray &field) {
        plain += field;
        plain += '|';
    };
    add(ReadRules::flagText(p.login_enabled));
    add(p.login_user.toUtf8());
    add(passwords.login);
    add(ReadRules::flagText(p.proxy_enabled));
    add(p.proxy_address.toUtf8());
    add(p.proxy_port.toUtf8());
    add(p.proxy_user.toUtf8());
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
        if (!given.isEmpty())
            password = QString::fromUtf8(given);
        else if (name != user)
            password.clear();
        user = name;
    };
    p.login_enabled = ReadRules::flagZero(nextField(plain, pos));
    readPair(p.login_user, p.login_password);
    p.proxy_enabled = ReadRules::flagZero(nextField(plain, pos));
    p.proxy_address = QString::fromUtf8(nextField(plain, pos));
    p.proxy_port = QString::fromUtf8(nextField(plain, pos));
    readPair(p.proxy_user, p.proxy_password);
}

QByteArray buildLoginRecord(const SearchParameters &p, const LoginRecordPasswords &passwords)
{
    QByteArray text;
    appendFields(text, p, passwords);
    text += ReadRules::numberText(p.reserved_number) + '|';
    text += ReadRules::flagText(p.reserved_flag) + '|';
    return text;
}

void readLoginRecord(const QByteArray &plain, SearchParameters &p)
{
    qsizetype pos = 0;
    readLoginFields(plain, pos, p);
    p.reserved_number = ReadRules::number(nextField(plain, pos));
    p.reserved_flag = ReadRules::flagOne(nextField(plain, pos));
}
