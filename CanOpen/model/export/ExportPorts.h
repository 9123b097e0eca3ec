#pragma once
// What the configuration export needs from outside the model: the time it
// stamps into PLC block files, the dialog that asks for a project file when
// the project has none yet, and the project document (its file, and saving
// the project into another file).
//
// Each port is process-wide: the application sets its own, tests and tools
// set scripted ones. Without a port: the clock is the system's local time,
// the dialog is cancelled, the project has no file and cannot be saved.
#include <string>

class CCanOpen3Model;

// A local calendar date and wall-clock time.
struct LocalDateTime {
    int year = 1984;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual LocalDateTime Now() const = 0;
};

class ISaveDialogPort {
public:
    virtual ~ISaveDialogPort() = default;
    // Asks for a file to save into, with the overwrite prompt and without the
    // read-only box. defaultExtension has no dot ("dvx"); filter is in the
    // "text|pattern|text|pattern||" form. Empty when the user cancelled.
    virtual std::string AskSaveFileName(const std::string& defaultExtension, const std::string& filter) = 0;
};

class IProjectDocumentPort {
public:
    virtual ~IProjectDocumentPort() = default;
    // The file of the project that holds model; empty when it has none yet.
    virtual std::string GetProjectPath(const CCanOpen3Model& model) = 0;
    // Saves the project that holds model into path, as the document's save
    // does, but leaves the document's own file as it was. False when the
    // save failed; the port has told the user why.
    virtual bool SaveProjectCopy(CCanOpen3Model& model, const std::string& path) = 0;
};

// Passing nullptr puts the default back.
void SetExportClock(const IClock* clock);
LocalDateTime GetExportTime();

void SetSaveDialogPort(ISaveDialogPort* port);
ISaveDialogPort* GetSaveDialogPort();

void SetProjectDocumentPort(IProjectDocumentPort* port);
IProjectDocumentPort* GetProjectDocumentPort();
