#include "ProjectFile.h"

#include <cctype>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

#include "CanException.h"
#include "CanOpen3Model.h"
#include "LogView.h"

namespace {

// A text from a file, fit for one log line: control characters (a line
// break above all) become '?'.
std::string PlainText(const std::string& text)
{
    std::string plain = text;
    for (char& c : plain) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return plain;
}

bool EndsWithNoCase(const std::string& text, const std::string& ending)
{
    if (text.size() < ending.size()) return false;
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[text.size() - ending.size() + i]);
        if (std::tolower(c) != ending[i]) return false;
    }
    return true;
}

// Why a program log path from a project may not be used; empty when it may.
std::string RefusedLogPath(const std::string& path)
{
    if (path.empty()) return {};  // no program log: nothing is written
    const std::string name = std::filesystem::path(path).filename().string();
    if (!EndsWithNoCase(name, ".log") && !EndsWithNoCase(name, ".txt"))
        return "its name does not end in \".log\" or \".txt\"";
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    switch (status.type()) {
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::regular:
        return {};
    case std::filesystem::file_type::symlink:
        return "it is a symbolic link";
    case std::filesystem::file_type::directory:
        return "it is a folder";
    default:
        return ec ? "it cannot be checked" : "it is not a regular file";
    }
}

// Why a device log extension from a project may not be used; empty when it
// may. The device log is the EDS path with this extension, so anything but a
// plain extension could put it elsewhere, and "eds" or "dcf" on the EDS.
std::string RefusedLogExtension(const std::string& extension)
{
    if (extension.empty()) return {};  // no device logs
    const std::string bare = extension.front() == '.' ? extension.substr(1) : extension;
    if (bare.empty()) return "it is not a plain file extension";
    std::string lower;
    for (char c : bare) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (!plain) return "it is not a plain file extension";
        lower += static_cast<char>(std::tolower(byte));
    }
    if (lower == "eds" || lower == "dcf") return "device logs would replace the EDS files";
    return {};
}

}  // namespace

void ProjectFile::WriteHeader(CArchive& ar, const ProjectHeader* stored)
{
    if (stored != nullptr && stored->HasLogSettings()) {
        ar << HEADER_VERSION << static_cast<DWORD>(stored->logMode) << stored->logPath << stored->logExtension;
        return;
    }
    std::string path;
    std::string extension;
    const int mode = GetLogSettings(path, extension);
    ar << HEADER_VERSION << static_cast<DWORD>(mode) << path << extension;
}

ProjectHeader ProjectFile::ReadHeader(CArchive& ar)
{
    ProjectHeader header;
    ar >> header.version;
    if (header.HasLogSettings()) {
        DWORD mode = 0;
        ar >> mode >> header.logPath >> header.logExtension;
        header.logMode = static_cast<int>(mode);
    }
    return header;
}

ProjectLogSettings ProjectFile::CheckLogSettings(const ProjectHeader& header, int currentMode,
                                                 const std::string& currentPath)
{
    ProjectLogSettings settings;
    settings.mode = header.logMode;
    settings.path = header.logPath;
    if (const std::string why = RefusedLogPath(header.logPath); !why.empty()) {
        settings.mode = currentMode;
        settings.path = currentPath;
        settings.refusals.push_back("The log file \"" + PlainText(header.logPath) +
                                    "\" named in the project was not used: " + why +
                                    ". The log settings stay as they were.");
    }
    settings.extension = header.logExtension;
    if (const std::string why = RefusedLogExtension(header.logExtension); !why.empty()) {
        settings.extension.clear();
        settings.refusals.push_back("The device log extension \"" + PlainText(header.logExtension) +
                                    "\" named in the project was not used: " + why +
                                    ". No device logs are written.");
    }
    return settings;
}

ProjectLogSettings ProjectFile::ApplyLogSettings(const ProjectHeader& header)
{
    std::string path;
    std::string extension;
    const int mode = GetLogSettings(path, extension);
    if (!header.HasLogSettings()) return {mode, path, extension, {}};
    ProjectLogSettings settings = CheckLogSettings(header, mode, path);
    SetLogSettings(settings.mode, settings.path, settings.extension);
    for (const std::string& line : settings.refusals) GetLogView().AddEntry(line, "", 0);
    return settings;
}

void ProjectFile::Write(CArchive& ar, CCanOpen3Model& model, const ProjectHeader* stored)
{
    WriteHeader(ar, stored);
    model.Serialize(ar);
}

ProjectHeader ProjectFile::Read(CArchive& ar, CCanOpen3Model& model)
{
    ProjectHeader header = ReadHeader(ar);
    model.Serialize(ar);
    return header;
}

std::vector<BYTE> ProjectFile::Store(CCanOpen3Model& model, const std::string& path, const ProjectHeader* stored)
{
    CArchive ar(CArchive::store, {}, path);
    Write(ar, model, stored);
    return ar.Bytes();
}

void ProjectFile::Save(CCanOpen3Model& model, const std::string& path, const ProjectHeader* stored)
{
    try {
        WriteFileAtomically(path, Store(model, path, stored));
    } catch (const std::exception& e) {
        throw ProjectFileError(ProjectFileError::Kind::CannotWrite, path,
                               "The project could not be saved to \"" + path + "\" (" + e.what() +
                                   "). The file on disk has not been changed.");
    }
}

ProjectHeader ProjectFile::Load(const std::string& path, CCanOpen3Model& model, bool applyLogSettings)
{
    std::vector<BYTE> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const std::exception& e) {
        throw ProjectFileError(ProjectFileError::Kind::CannotRead, path,
                               "The project \"" + path + "\" could not be read (" + e.what() + ").");
    }

    ProjectHeader header;
    try {
        CArchive ar(CArchive::load, std::move(bytes), path);
        header = Read(ar, model);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const CCanException& e) {
        throw ProjectFileError(ProjectFileError::Kind::Damaged, path,
                               "The project \"" + path + "\" is damaged or is not a project file (error " +
                                   std::to_string(e.GetCode()) + ").");
    } catch (const std::exception& e) {
        throw ProjectFileError(ProjectFileError::Kind::Damaged, path,
                               "The project \"" + path + "\" is damaged, truncated or not a project file (" +
                                   e.what() + ").");
    }
    if (applyLogSettings) ApplyLogSettings(header);
    return header;
}
