#pragma once

#include <QLoggingCategory>

// Where the store reports a failure it works around (an index it could not
// add, a rollback after an error that is reported already): the user's log,
// with the cause.
Q_DECLARE_LOGGING_CATEGORY(lcStore)
