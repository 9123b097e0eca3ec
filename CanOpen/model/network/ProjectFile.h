#pragma once
// A project file (.dvx): a short header with the program-wide log settings,
// then the network's record.
//
//   DWORD    header version, written as 1
//   DWORD    log mode                  (version 1 and later)
//   CString  program log path          (version 1 and later)
//   CString  device log extension      (version 1 and later)
//   ...      the network's record (CCanOpen3Model::Serialize)
//
// Saving never damages the file it replaces, and loading never leaves a
// network half read.
#include <stdexcept>
#include <string>
#include <vector>

#include "Archive.h"
#include "WinTypes.h"

class CCanOpen3Model;

// What the header of a project file holds.
struct ProjectHeader {
    DWORD version = 0;
    int logMode = 0;
    std::string logPath;
    std::string logExtension;

    // A header below version 1 carries no log settings.
    bool HasLogSettings() const { return version >= 1; }
};

// The log settings the program takes over from an opened project. A project
// may come from anyone, so it may not choose where the program writes: its
// settings follow the rules the Logging page applies (LogSettingsRules.h).
struct ProjectLogSettings {
    int mode = 0;
    std::string path;
    std::string extension;
    // One log line for each setting of the project that was not used.
    std::vector<std::string> refusals;
    // What the user is told when any setting was not used: each such
    // setting, why, the rule, and what is used instead; empty when every
    // setting was used.
    std::string notice;
};

// Why a project could not be read or written; what() is a sentence for the
// user naming the file.
class ProjectFileError : public std::runtime_error {
public:
    enum class Kind {
        CannotRead,   // the file cannot be opened or read
        Damaged,      // damaged, truncated or not a project file
        CannotWrite,  // the project could not be written; the old file is unchanged
    };
    ProjectFileError(Kind kind, std::string path, const std::string& what)
        : std::runtime_error(what), kind_(kind), path_(std::move(path))
    {
    }
    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }

private:
    Kind kind_;
    std::string path_;
};

class ProjectFile {
public:
    static constexpr DWORD HEADER_VERSION = 1;

    // The header with the current log settings (GetLogSettings), or with
    // the settings of stored when given.
    static void WriteHeader(CArchive& ar, const ProjectHeader* stored = nullptr);
    // Reads a header; nothing is applied.
    static ProjectHeader ReadHeader(CArchive& ar);
    // What the program takes over from the log settings of header, given the
    // settings it has now: the project's mode and path when its path may be
    // used (else the current mode and path), and its extension when that is
    // a plain one (else none).
    static ProjectLogSettings CheckLogSettings(const ProjectHeader& header, int currentMode,
                                               const std::string& currentPath);
    // Applies the checked log settings of a header (SetLogSettings) when it
    // has any, logs a line for each setting not used, and returns what was
    // applied.
    static ProjectLogSettings ApplyLogSettings(const ProjectHeader& header);

    // Header, then the network. The archive needs the file's path: groups
    // and devices write their own parts only into an archive attached to a
    // file. stored: as for WriteHeader.
    static void Write(CArchive& ar, CCanOpen3Model& model, const ProjectHeader* stored = nullptr);
    // Reads header and network from ar. The network is taken over only when
    // all of it was read; on an error model is unchanged and ArchiveError
    // (or CCanException) passes on. Applies nothing.
    static ProjectHeader Read(CArchive& ar, CCanOpen3Model& model);

    // The bytes of the project file at path.
    static std::vector<BYTE> Store(CCanOpen3Model& model, const std::string& path,
                                   const ProjectHeader* stored = nullptr);
    // Writes the project to a new file next to path and renames it over path,
    // so a failed save leaves the old file as it was. Throws ProjectFileError
    // (CannotWrite).
    static void Save(CCanOpen3Model& model, const std::string& path, const ProjectHeader* stored = nullptr);
    // Reads the project at path into model and returns its header. On
    // success, and when applyLogSettings is set, the header's log settings
    // are applied as ApplyLogSettings does. On any failure throws ProjectFileError; model
    // and the log settings are then unchanged.
    static ProjectHeader Load(const std::string& path, CCanOpen3Model& model, bool applyLogSettings = true);
};
