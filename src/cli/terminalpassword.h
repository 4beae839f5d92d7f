#pragma once

#include <QString>

#include <optional>

// Asks for a password on the terminal (/dev/tty), the typing not shown;
// none when there is no terminal to ask, as in a script or a pipe.
std::optional<QString> askPasswordOnTerminal(const QString &prompt);
