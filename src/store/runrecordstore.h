#pragma once

#include <QByteArray>

#include <optional>

// The parameter record (T_Listboxs): the search's settings and what its
// runs wrote about themselves, kept as one text.
class RunRecordStore
{
public:
    virtual ~RunRecordStore() = default;

    // Replaces the record in one step.
    virtual void saveParameterRecord(const QByteArray &text) = 0;
    virtual std::optional<QByteArray> loadParameterRecord() = 0;
};
