#pragma once

#include <functional>

class QPrinter;
class QWidget;

// The printer set-up of the session: what Print Setup chose (printer, paper,
// orientation, margins) is used by every later print and preview until the
// program ends, as users expect of a print set-up command.
QPrinter& SessionPrinter();

// Copies the session's printer and page set-up into a printer about to print.
void ApplySessionSetup(QPrinter& printer);

// The page set-up dialog, replaceable so that tests never wait on it; returns
// whether the user confirmed.
using PageSetupPort = std::function<bool(QPrinter& printer, QWidget* parent)>;
PageSetupPort& PageSetupDialog();

// The Print Setup command: asks for the set-up on the session's printer.
void RunPrintSetup(QWidget* parent);
