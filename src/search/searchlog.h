#pragma once

#include <QLoggingCategory>

// Where the search layer reports a failure it works around (a count it
// could not read, a record it could not write at exit): the user's log, with
// the cause, instead of nowhere.
Q_DECLARE_LOGGING_CATEGORY(lcSearch)
