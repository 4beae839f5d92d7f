#pragma once

#include <stdexcept>
#include <string>

// A failed SQLite call, with the store's path and SQLite's own words, so the
// general error report can show the user something readable.
class SqliteError : public std::runtime_error
{
public:
    SqliteError(int code, const std::string &message)
        : std::runtime_error(message)
        , m_code(code)
    { }

    // SQLite's primary result code (SQLITE_NOTADB, SQLITE_IOERR ...); 0 when
    // the error is ours (for example a file that is not a search store).
    int code() const { return m_code; }

private:
    int m_code;
};
