#pragma once
// The "OK" and "Cancel" buttons of a dialog, wired to accept and reject.
class QDialog;
class QDialogButtonBox;

QDialogButtonBox* OkCancelButtons(QDialog* dlg);
