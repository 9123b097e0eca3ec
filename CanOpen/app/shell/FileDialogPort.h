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
    // A file to write, starting at suggested, with defaultSuffix added to a
    // name typed without one before the dialog asks whether to replace an
    // existing file. The chosen file, or an empty text when the user
    // cancelled; a port without it cancels.
    virtual QString GetSaveFileNameAt(QWidget* parent, const QString& caption, const QString& suggested,
                                      const QString& filter, const QString& defaultSuffix);
    // An existing file, starting at initial (a file name or path) with
    // defaultSuffix added to a name typed without one. The chosen file, or
    // an empty text when the user cancelled; a port without it cancels.
    virtual QString GetOpenFileNameAt(QWidget* parent, const QString& caption, const QString& initial,
                                      const QString& filter, const QString& defaultSuffix);
    // A folder of the file system, starting at start. The chosen folder, or
    // an empty text when the user cancelled; a port without it cancels.
    virtual QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& start);
};

// The process-wide port; never null (the Qt dialogs unless replaced).
void SetFileDialogPort(IFileDialogPort* port);
IFileDialogPort& GetFileDialogPort();
