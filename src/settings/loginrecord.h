#pragma once

#include <QByteArray>

struct SearchParameters;

// The two password fields of a record's plain text, as they stand.
struct LoginRecordPasswords
{
    QByteArray login;
    QByteArray proxy;
};
LoginRecordPasswords passwordsOfLoginRecord(const QByteArray &plain);

// The plain text of the ten-field login and proxy record, each field followed
// by "|". Both password fields are written empty, since passwords live in the
// keyring, unless passwords gives them (a settings file kept its passwords
// while no keyring could take them). Stores and the settings file share this
// layout.
QByteArray buildLoginRecord(const SearchParameters &parameters, const LoginRecordPasswords &passwords = {});

// Reads the ten fields left to right into the record. Past the end of the
// text every field is empty; fields 1 and 4 read as flag "0", field 9 as a
// number, field 10 as flag "1". Password fields found in old texts are taken.
void readLoginRecord(const QByteArray &plain, SearchParameters &parameters);

// The first eight fields (login and proxy), each followed by "|", both
// password fields empty. The settings file and the stores' parameter
// records follow them with two fields of their own.
void appendLoginFields(QByteArray &plain, const SearchParameters &parameters);
// Reads the first eight fields from pos. A password field that older texts
// still fill is taken; an empty one keeps the password already held only
// when the name read is the name held, and empties it otherwise.
void readLoginFields(const QByteArray &plain, qsizetype &pos, SearchParameters &parameters);

// The default plain text: "0|||0|||||0|0|".
QByteArray defaultLoginRecord();
