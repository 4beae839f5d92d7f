#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The addresses a piece of CSS names, in order, as written (unresolved).
struct StyleReferences
{
    // url(...) outside @import, quoted or not, blanks around trimmed, and
    // the quoted addresses of image-set(...) (-webkit-image-set too); an
    // empty one is left out. Fonts and cursors are among them: the caller
    // keeps what it takes for a picture.
    QList<QByteArray> urls;
    // The style sheets @import names, as a string or a url(...).
    QList<QByteArray> imports;
};

// Reads CSS text (a style sheet, a <style> block or a style attribute's
// value): function and rule names in any case, comments and the text of
// other strings skipped, so "url(" inside a comment or a content string
// names nothing. Never fails: what it cannot read it steps over.
StyleReferences readStyleReferences(QByteArrayView css);

// The urls of readStyleReferences: what a style attribute names.
QList<QByteArray> styleUrls(QByteArrayView style);
