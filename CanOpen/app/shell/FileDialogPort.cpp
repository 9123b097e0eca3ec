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
};

QtFileDialogs g_qtDialogs;
IFileDialogPort* g_port = nullptr;

}  // namespace

void SetFileDialogPort(IFileDialogPort* port) { g_port = port; }

IFileDialogPort& GetFileDialogPort() { return g_port != nullptr ? *g_port : g_qtDialogs; }
