#pragma once

#include <QString>

// The per-user application data folder (the XDG data home), without a final
// separator. Empty when the system cannot name one.
QString appDataFolder();

// The per-user configuration folder (the XDG config home).
QString configFolder();
