/*
 * Defines the lcStore category, logged and filtered as lumora.store.
 */
#include "store/storelog.h"

Q_LOGGING_CATEGORY(lcStore, "lumora.store")
