#pragma once

#include "store/runrecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct SearchParameters;

// What a search's parameter record keeps besides the settings record and
// the run record.
struct SearchExtras
{
    QString startAddress; // the text of the URL box
    // The subfolder of the pictures root the search saves into, settled when
    // it starts or gets its name and kept for good: a continued search, its
    // big pictures and a search renamed later all save into it. Records
    // written before kept the subdirectory setting here, which is where
    // their pictures are.
    QString pictureFolder;
    QStringList substringLines; // the lines of the substrings editor, in order
    QString urlIncludeText; // a text that picture addresses must contain
    bool thumbnailsMode = false;
    // The root of the site the start page ended up on after its
    // redirections, once it was read; empty before that and in records
    // written before it was kept.
    QByteArray siteRoot;
};

// The substring text: every line preceded by one blank.
QString substringTextOf(const QStringList &lines);

// The text of the parameter record: one value per line, every line ended by
// a line feed. The login and proxy line is complement-encoded; its two
// password fields are written empty (passwords live in the keyring).
QByteArray buildParameterRecord(const SearchExtras &extras, const RunRecord &run, const SearchParameters &parameters);

// Reads a record back into the three records. Also reads the two older
// forms (without the URL include line, without the extended-depth line)
// and passwords that older records still hold. The root folder line is
// ignored: pictures go below the pictures folder of the settings.
void readParameterRecord(const QByteArray &text, SearchExtras &extras, RunRecord &run, SearchParameters &parameters);
