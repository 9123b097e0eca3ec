/*
 * Routes modal dialogs through a replaceable runner, falling back to exec().
 */
#include "ModalDialogs.h"

#include <QDialog>

namespace {
ModalRunner g_runner;
}

void SetModalRunner(ModalRunner runner) { g_runner = std::move(runner); }

int RunModal(QDialog& dlg) { return g_runner ? g_runner(dlg) : dlg.exec(); }
