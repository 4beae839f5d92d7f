#include "settings/loginrecord.h"

#include "settings/readrules.h"
#include "settings/settingsrecords.h"

using ReadRules::nextField;

QByteArray DefaultLoginRecord()
{
    return QByteArrayLiteral("0|||0|||||0|0|");
}

void AppendLoginFields(QByteArray &plain, const SearchParameters &p)
{
    const auto add = [&plain](const QByteArray &field) {
        plain += field;
        plain += '|';
    };
    add(ReadRules::flagText(p.login_enabled));
    add(p.login_user.toUtf8());
    add(QByteArray()); // login_password: kept in the keyring
    add(ReadRules::flagText(p.proxy_enabled));
    add(p.proxy_address.toUtf8());
    add(p.proxy_port.toUtf8());
    add(p.proxy_user.toUtf8());
    add(QByteArray()); // proxy_password: kept in the keyring
}

void ReadLoginFields(const QByteArray &plain, qsizetype &pos, SearchParameters &p)
{
    p.login_enabled = ReadRules::flagZero(nextField(plain, pos));
    p.login_user = QString::fromUtf8(nextField(plain, pos));
    if (const QByteArray password = nextField(plain, pos); !password.isEmpty())
        p.login_password = QString::fromUtf8(password);
    p.proxy_enabled = ReadRules::flagZero(nextField(plain, pos));
    p.proxy_address = QString::fromUtf8(nextField(plain, pos));
    p.proxy_port = QString::fromUtf8(nextField(plain, pos));
    p.proxy_user = QString::fromUtf8(nextField(plain, pos));
    if (const QByteArray password = nextField(plain, pos); !password.isEmpty())
        p.proxy_password = QString::fromUtf8(password);
}

QByteArray BuildLoginRecord(const SearchParameters &p)
{
    QByteArray text;
    AppendLoginFields(text, p);
    text += ReadRules::numberText(p.reserved_number) + '|';
    text += ReadRules::flagText(p.reserved_flag) + '|';
    return text;
}

void ReadLoginRecord(const QByteArray &plain, SearchParameters &p)
{
    qsizetype pos = 0;
    ReadLoginFields(plain, pos, p);
    p.reserved_number = ReadRules::number(nextField(plain, pos));
    p.reserved_flag = ReadRules::flagOne(nextField(plain, pos));
}
