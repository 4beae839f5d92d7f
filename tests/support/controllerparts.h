#pragma once

#include "search/controller/controller.h"
#include "support/controllerviews.h"
#include "support/sandbox.h"
#include "support/testprogram.h"

// A program in a sandbox of its own, not yet started up: the tests that
// build windows over it start it themselves. Its parts keep their short
// names for those tests.
struct ControllerParts
{
    Sandbox sandbox;
    TestProgram program{sandbox, TestProgram::Options{.webNames = false, .sharedSubfolder = {}, .startUp = false}};
    Registry &registry = program.registry;
    MemorySecretStore &secrets = program.secrets;
    ScriptedPrompts &prompts = program.prompts;
    Controller &controller = program.controller;
};
