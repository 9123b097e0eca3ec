#include "ProjectFile.h"

#include <exception>
#include <new>

#include "CanException.h"
#include "CanOpen3Model.h"
#include "LogView.h"

void ProjectFile::WriteHeader(CArchive& ar)
{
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

void ProjectFile::ApplyLogSettings(const ProjectHeader& header)
{
    if (header.HasLogSettings()) SetLogSettings(header.logMode, header.logPath, header.logExtension);
}

void ProjectFile::Write(CArchive& ar, CCanOpen3Model& model)
{
    WriteHeader(ar);
    model.Serialize(ar);
}

ProjectHeader ProjectFile::Read(CArchive& ar, CCanOpen3Model& model)
{
    ProjectHeader header = ReadHeader(ar);
    model.Serialize(ar);
    return header;
}

std::vector<BYTE> ProjectFile::Store(CCanOpen3Model& model, const std::string& path)
{
    CArchive ar(CArchive::store, {}, path);
    Write(ar, model);
    return ar.Bytes();
}

void ProjectFile::Save(CCanOpen3Model& model, const std::string& path)
{
    try {
        WriteFileAtomically(path, Store(model, path));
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
