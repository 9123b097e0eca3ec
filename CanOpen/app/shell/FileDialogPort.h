#pragma once
// File dialogs the shell opens (project open, save as). The application shows
// real dialogs; tests set a port with scripted answers so nothing blocks.
#include <QString>

class QWidget;

class IFileDialogPort {
public:
    virtual ~IFileDialogPort() = default;
    // The chosen file, or an empty text when the user cancelled.
    virtual QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    virtual QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                    const QString& filter) = 0;
};

// The process-wide port; never null (the Qt dialogs unless replaced).
void SetFileDialogPort(IFileDialogPort* port);
IFileDialogPort& GetFileDialogPort();
