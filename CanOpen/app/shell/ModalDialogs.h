#pragma once
// Runs the shell's own modal dialogs (About, toolbar list, customize). The
// application runs them for the user; tests set a runner that inspects the
// dialog and returns a scripted result, so no test waits on a dialog.
#include <functional>

class QDialog;

using ModalRunner = std::function<int(QDialog&)>;

// Sets the runner (an empty one restores the real dialogs).
void SetModalRunner(ModalRunner runner);
// Runs dlg modally and returns its result.
int RunModal(QDialog& dlg);
