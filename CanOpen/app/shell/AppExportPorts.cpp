/*
 * Serves the export's requests to the shell by finding the open document whose model is the given
 * network. That document's path name is the project path, and its OnSaveDocument writes the copy.
 * The save dialog goes through the file dialog port, parented to the main window, and DialogFilter
 * turns the export's bar-separated filter into the ";;" form the dialog takes.
 */
#include "AppExportPorts.h"

#include <QFileInfo>
#include <QStringList>

#include "CanOpen4App.h"
#include "CanOpen4Doc.h"
#include "DisplayText.h"
#include "FileDialogPort.h"
#include "MainFrame.h"

namespace {

// Returns null when there is no application object or no open document holds this model.
CCanOpen4Doc* DocumentOf(const CCanOpen3Model& model)
{
    CCanOpen4App* app = CCanOpen4App::Instance();
    if (app == nullptr) return nullptr;
    for (CCanOpen4Doc* doc : app->GetDocuments())
        if (doc->GetModel() == &model) return doc;
    return nullptr;
}

std::string Trimmed(const std::string& text)
{
    // Strips spaces only, and only at both ends; an all-space text becomes empty, which
    // DialogFilter takes as the end of the list.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string AppExportPorts::GetProjectPath(const CCanOpen3Model& model)
{
    CCanOpen4Doc* doc = DocumentOf(model);
    return doc != nullptr ? doc->GetPathName() : std::string();
}

bool AppExportPorts::SaveProjectCopy(CCanOpen3Model& model, const std::string& path)
{
    CCanOpen4Doc* doc = DocumentOf(model);
    return doc != nullptr && doc->OnSaveDocument(path);
}

std::string AppExportPorts::DialogFilter(const std::string& filter)
{
    // Pairs of description and pattern up to the empty entry that ends the
    // list; only the descriptions are shown, they name their patterns.
    QStringList parts;
    std::size_t at = 0;
    // Trace for "A|a|B|b||": "A" is taken and the pattern after it skipped, then "B", then the
    // empty text before the last bar stops the loop, giving "A;;B".
    while (at < filter.size()) {
        const std::size_t bar = filter.find('|', at);
        const std::string text = Trimmed(filter.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (text.empty()) break;
        parts << QString::fromStdString(text);
        if (bar == std::string::npos) break;
        const std::size_t next = filter.find('|', bar + 1);
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return parts.join(QStringLiteral(";;")).toStdString();
}

std::string AppExportPorts::AskSaveFileName(const std::string& defaultExtension, const std::string& filter)
{
    CCanOpen4App* app = CCanOpen4App::Instance();
    QWidget* parent = app != nullptr ? app->GetMainFrame() : nullptr;
    // The dialog adds the extension, so it asks before replacing a file.
    const QString chosen =
        GetFileDialogPort().GetSaveFileNameAt(parent, QStringLiteral("Save As"), QString(),
                                              QString::fromStdString(DialogFilter(filter)),
                                              QString::fromStdString(defaultExtension));
    // A cancelled dialog gives an empty path.
    if (chosen.isEmpty()) return std::string();
    return ToFilePath(chosen);
}
