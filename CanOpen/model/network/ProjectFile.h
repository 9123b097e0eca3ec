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

    // The header with the current log settings (GetLogSettings).
    static void WriteHeader(CArchive& ar);
    // Reads a header; nothing is applied.
    static ProjectHeader ReadHeader(CArchive& ar);
    // Applies the log settings of a header (SetLogSettings) when it has any.
    static void ApplyLogSettings(const ProjectHeader& header);

    // Header, then the network. The archive needs the file's path: groups
    // and devices write their own parts only into an archive attached to a
    // file.
    static void Write(CArchive& ar, CCanOpen3Model& model);
    // Reads header and network from ar. The network is taken over only when
    // all of it was read; on an error model is unchanged and ArchiveError
    // (or CCanException) passes on. Applies nothing.
    static ProjectHeader Read(CArchive& ar, CCanOpen3Model& model);

    // The bytes of the project file at path.
    static std::vector<BYTE> Store(CCanOpen3Model& model, const std::string& path);
    // Writes the project to a new file next to path and renames it over path,
    // so a failed save leaves the old file as it was. Throws ProjectFileError
    // (CannotWrite).
    static void Save(CCanOpen3Model& model, const std::string& path);
    // Reads the project at path into model and returns its header. On
    // success, and when applyLogSettings is set, the header's log settings
    // become the program's. On any failure throws ProjectFileError; model
    // and the log settings are then unchanged.
    static ProjectHeader Load(const std::string& path, CCanOpen3Model& model, bool applyLogSettings = true);
};
