#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The addresses one picture element offers a browser, and the pick of the
// largest. A candidate from srcset carries a width ("800w") or a density
// ("2x"); one without a descriptor, and the shown address itself, is 1x.
struct PictureCandidate
{
    enum Measure
    {
        Density,
        Width,
        Full
    };
    QByteArray url;
    Measure measure = Density;
    double value = 1; // pixels for Width, the factor for Density
};

// Appends the candidates of a srcset value. Commas separate candidates; a
// comma inside an address (as in "w_400,h_300/a.jpg 400w") belongs to the
// address because an address runs to the next blank.
void appendSrcset(QByteArrayView srcset, QList<PictureCandidate> &out);

// The address of the largest candidate. A width beats a density unless the
// picture's own width (its WIDTH attribute, 0 when unknown) turns the
// density into pixels; a Full candidate (a page's "big version" attribute)
// beats both. On a tie the earlier candidate wins, so the shown address,
// listed first, is kept over an equal one. Empty when there is none.
QByteArray largestCandidate(const QList<PictureCandidate> &candidates, int ownWidth);
