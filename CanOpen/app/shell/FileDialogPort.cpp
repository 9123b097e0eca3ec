/*
 * Supplies the process-wide file dialog port. A file-static Qt implementation serves unless
 * SetFileDialogPort installs another one, and GetFileDialogPort falls back to it whenever the
 * stored pointer is null, so passing nullptr restores the real dialogs. The installed port is only
 * pointed to, not owned, so it must outlive its use. The base class answers the three optional
 * methods with empty text, which callers read as a cancel.
 */
#include "FileDialogPort.h"

#include <QFileDialog>

namespace {

class QtFileDialogs : public IFileDialogPort {
public:
    QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    }
    QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                            const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    }
    QString GetSaveFileNameAt(QWidget* parent, const QString& caption, const QString& suggested,
                              const QString& filter, const QString& defaultSuffix) override
    {
        // Built by hand instead of through the static helper so that the default suffix can be
        // set; the start place comes from selectFile, not from the directory argument.
        QFileDialog dialog(parent, caption, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultSuffix);
        // An empty suggestion is not selected, so the dialog opens at its default place.
        if (!suggested.isEmpty()) dialog.selectFile(suggested);
        // Both a cancel and an accepted dialog with no selection return empty text.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().front();
    }
    QString GetOpenFileNameAt(QWidget* parent, const QString& caption, const QString& initial, const QString& filter,
                              const QString& defaultSuffix) override
    {
        QFileDialog dialog(parent, caption, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(defaultSuffix);
        // Unlike the save variant, initial is selected even when it is empty.
        dialog.selectFile(initial);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().front();
    }
    QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& start) override
    {
        // ShowDirsOnly hides the files, so only folders can be browsed.
        return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    }
};

QtFileDialogs g_qtDialogs;
IFileDialogPort* g_port = nullptr;

}  // namespace

QString IFileDialogPort::GetOpenFileNameAt(QWidget*, const QString&, const QString&, const QString&, const QString&)
{
    return QString();
}

QString IFileDialogPort::GetSaveFileNameAt(QWidget*, const QString&, const QString&, const QString&, const QString&)
{
    return QString();
}

QString IFileDialogPort::GetExistingDirectory(QWidget*, const QString&, const QString&) { return QString(); }

void SetFileDialogPort(IFileDialogPort* port) { g_port = port; }

IFileDialogPort& GetFileDialogPort() { return g_port != nullptr ? *g_port : g_qtDialogs; }
