#pragma once

#include <QByteArray>

// Every byte replaced by its bitwise complement; decoding is the same call.
// It keeps the login and proxy record from being read at a glance, nothing more.
QByteArray complementEncode(const QByteArray &text);
