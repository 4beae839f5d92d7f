#include "settings/loginrecord.h"

#include "settings/readrules.h"
#include "settings/settingsrecords.h"

namespace {
// Reads one field ending at the next "|"; past the end the field is empty.
QByteArray nextField(const QByteArray &text, qsizetype &pos)
{
    if (pos >= text.size())
        return {};
    qsizetype bar = text.indexOf('|', pos);
    if (bar < 0)
        bar = text.size();
    QByteArray field = text.mid(pos, bar - pos);
    pos = bar + 1;
    return field;
}
} // namespace

QByteArray DefaultLoginRecord()
{
    return QByteArrayLiteral("0|||0|||||0|0|");
}

QByteArray BuildLoginRecord(const SearchParameters &p)
{
    QByteArray text;
    const auto add = [&text](const QByteArray &field) {
        text += field;
        text += '|';
    };
    add(ReadRules::flagText(p.login_enabled));
    add(p.login_user.toUtf8());
    add(QByteArray()); // login_password: kept in the keyring
    add(ReadRules::flagText(p.proxy_enabled));
    add(p.proxy_address.toUtf8());
    add(p.proxy_port.toUtf8());
    add(p.proxy_user.toUtf8());
    add(QByteArray()); // proxy_password: kept in the keyring
    add(ReadRules::numberText(p.reserved_number));
    add(ReadRules::flagText(p.reserved_flag));
    return text;
}

void ReadLoginRecord(const QByteArray &plain, SearchParameters &p)
{
    qsizetype pos = 0;
    p.login_enabled = ReadRules::flagZero(nextField(plain, pos));
    p.login_user = QString::fromUtf8(nextField(plain, pos));
    p.login_password = QString::fromUtf8(nextField(plain, pos));
    p.proxy_enabled = ReadRules::flagZero(nextField(plain, pos));
    p.proxy_address = QString::fromUtf8(nextField(plain, pos));
    p.proxy_port = QString::fromUtf8(nextField(plain, pos));
    p.proxy_user = QString::fromUtf8(nextField(plain, pos));
    p.proxy_password = QString::fromUtf8(nextField(plain, pos));
    p.reserved_number = ReadRules::number(nextField(plain, pos));
    p.reserved_flag = ReadRules::flagOne(nextField(plain, pos));
}
