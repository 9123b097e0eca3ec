#pragma once
// What the configuration export asks of the shell: the file of the project
// that holds a network, saving that project into another file, and the
// dialog that chooses such a file.
#include <string>

#include "ExportPorts.h"

class AppExportPorts : public IProjectDocumentPort, public ISaveDialogPort {
public:
    std::string GetProjectPath(const CCanOpen3Model& model) override;
    // Saves through the document's own save, which reports a failure; the
    // document keeps its own file.
    bool SaveProjectCopy(CCanOpen3Model& model, const std::string& path) override;
    std::string AskSaveFileName(const std::string& defaultExtension, const std::string& filter) override;

    // "text|pattern|text|pattern||" as a file dialog filter: the texts,
    // which name their patterns in brackets, joined by ";;".
    static std::string DialogFilter(const std::string& filter);
};
