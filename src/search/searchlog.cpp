/*
 * Defines the lumora.search logging category declared in the header.
 */
#include "search/searchlog.h"

Q_LOGGING_CATEGORY(lcSearch, "lumora.search")
