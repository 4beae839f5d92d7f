#pragma once

#include "platform/registry.h"
#include "platform/secretstore.h"
#include "search/controller.h"
#include "support/controllerviews.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"

#include <QString>

// A controller with everything it is given, in a sandbox of its own: the
// settings file, secrets kept in memory and questions answered by script.
struct ControllerParts
{
    Sandbox sandbox;
    Registry registry{sandbox.configHome() + QStringLiteral("/registry.conf")};
    MemorySecretStore secrets;
    ScriptedPrompts prompts;
    Controller controller{registry, secrets, prompts};
};
