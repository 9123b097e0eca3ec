/*
 * Keeps one high-resolution printer for the whole session; the page set-up dialog edits it in
 * place, and later prints copy its printer name and page layout.
 */
#include "PrintSetup.h"

#include <QPageSetupDialog>
#include <QPrinter>

QPrinter& SessionPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void ApplySessionSetup(QPrinter& printer)
{
    const QPrinter& setup = SessionPrinter();
    // An empty name leaves the target printer's own choice in place.
    if (!setup.printerName().isEmpty()) printer.setPrinterName(setup.printerName());
    printer.setPageLayout(setup.pageLayout());
}

PageSetupPort& PageSetupDialog()
{
    static PageSetupPort port = [](QPrinter& printer, QWidget* parent) {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return port;
}

void RunPrintSetup(QWidget* parent)
{
    // Cancel keeps the set-up the session had, whatever the dialog touched.
    QPrinter& printer = SessionPrinter();
    const QPageLayout before = printer.pageLayout();
    if (!PageSetupDialog()(printer, parent)) printer.setPageLayout(before);
}
