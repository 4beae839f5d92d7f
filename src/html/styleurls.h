#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The addresses of the url(...) functions in a style attribute's value, in
// order: quoted or not, blanks around trimmed; url() with nothing is left
// out. The function name is matched without regard to case.
QList<QByteArray> StyleUrls(QByteArrayView style);
