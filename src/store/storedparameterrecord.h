#pragma once

#include <QByteArray>

#include <optional>

class StoreSession;

// The single record of T_Listboxs, the search's parameter record.
class StoredParameterRecord
{
public:
    explicit StoredParameterRecord(StoreSession &session);

    void save(const QByteArray &text);
    std::optional<QByteArray> load();
    void empty();

private:
    StoreSession &m_session;
};
