#pragma once

class Controller;
class QWidget;
class UserPrompts;
class OptionsDialog;
struct OptionsSession;

// Shows the Options dialog modally over parent for the controller's
// settings; on OK the controller takes them and stores both records. True
// when the dialog was accepted; closing it by its title bar is a Cancel.
bool runOptionsDialog(Controller &controller, OptionsSession &session, QWidget *parent);

// The records of an accepted dialog become the controller's and are stored:
// the system settings first, then the search parameters. A failed write is
// told through prompts; the settings still hold for this run.
void applyOptions(Controller &controller, const OptionsDialog &dialog, UserPrompts &prompts);
