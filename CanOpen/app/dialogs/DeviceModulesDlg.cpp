/*
 * Shows a modular device's modules in two lists and keeps the working list in a ModuleListEditor
 * built from the device. "+" and "-" change the editor's list, and the right list is then rebuilt
 * from the editor's Linked() rows. The selection handlers show or hide the buttons and show the
 * selected module's description. Configure runs ConfigureModule through the module library and its
 * file and message callbacks. OK calls Apply on the editor, and Applied() reports whether either
 * of these wrote the list. With a null device no editor exists, and every handler returns early.
 */
#include "DeviceModulesDlg.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdlib>

#include "AppExportPorts.h"
#include "AppResources.h"
#include "DialogHeader.h"
#include "CanDevice.h"
#include "DisplayText.h"
#include "FileDialogPort.h"
#include "MessageBox.h"
#include "Model.h"
#include "ModalDialogs.h"

namespace {

constexpr UINT IDI_MODULES = 210;
constexpr UINT IDI_ADD = 211;
constexpr UINT IDI_REMOVE = 212;
constexpr UINT IDI_MODULE = 207;
constexpr UINT IDI_APPLIED = 214;
constexpr int kModuleRole = Qt::UserRole;

// Adapts the library's exported model class to IModuleLibraryModel, turning std::string names into
// C strings and raw buffers into byte vectors.
class LintaroModel : public IModuleLibraryModel {
public:
    explicit LintaroModel(const std::string& path) : m_model(path.c_str()) {}
    std::vector<std::uint8_t> GetModuleData(const std::string& name) override
    {
        std::uint8_t* data = nullptr;
        const int length = m_model.GetModuleData(name.c_str(), &data);
        std::vector<std::uint8_t> bytes;
        // A non-positive length or a null buffer gives an empty vector; std::free on a null
        // pointer does nothing.
        if (length > 0 && data != nullptr) bytes.assign(data, data + length);
        std::free(data);  // the library hands over a malloc'ed buffer
        return bytes;
    }
    void SetActualValues(const std::string& name, const std::vector<std::uint8_t>& values) override
    {
        // The byte vector goes across as a char pointer with its size narrowed to int.
        m_model.SetActualValues(name.c_str(), reinterpret_cast<const char*>(values.data()),
                                static_cast<int>(values.size()));
    }
    int OpenConfigDlg(const std::string& name) override { return m_model.OpenConfigDlg(name.c_str()); }

private:
    CModel m_model;
};

LintaroModuleLibrary g_lintaro;
IModuleLibrary* g_library = nullptr;

// Module icons are 16×16; an applied module gets the applied icon painted over the module icon on
// the same pixmap.
QIcon ModuleIcon(bool applied)
{
    QPixmap pixmap = AppIcon(IDI_MODULE).pixmap(16, 16);
    if (applied) {
        QPainter painter(&pixmap);
        AppIcon(IDI_APPLIED).paint(&painter, 0, 0, 16, 16);
    }
    return QIcon(pixmap);
}

QTreeWidget* MakeList(QAbstractItemView::SelectionMode mode, int columns)
{
    auto* list = new QTreeWidget;
    list->setColumnCount(columns);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setSelectionMode(mode);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    return list;
}

}  // namespace

std::unique_ptr<IModuleLibraryModel> LintaroModuleLibrary::Open(const std::string& path)
{
    return std::make_unique<LintaroModel>(path);
}

void SetModuleLibrary(IModuleLibrary* library) { g_library = library; }
// Falls back to the built-in library object whenever no override is set.
IModuleLibrary& GetModuleLibrary() { return g_library != nullptr ? *g_library : g_lintaro; }

CDeviceModulesDlg::CDeviceModulesDlg(CCanDevice* device, QWidget* parent) : QDialog(parent), m_device(device)
{
    setObjectName(QStringLiteral("CDeviceModulesDlg"));
    setWindowTitle(QStringLiteral("Device Modules"));

    QHBoxLayout* head = MakeDialogHeader(
        IDI_MODULES,
        QStringLiteral("The left list below shows all available modules and the right list below shows the modules, "
                       "linked to Device. Press '->' button to add and '<-' button to remove module.\nNote: To "
                       "add/remove something, select it first."));
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    m_available = MakeList(QAbstractItemView::SingleSelection, 1);
    m_available->setObjectName(QStringLiteral("available"));
    m_linked = MakeList(QAbstractItemView::ExtendedSelection, 2);
    m_linked->setObjectName(QStringLiteral("linked"));
    m_linked->header()->setStretchLastSection(false);
    m_linked->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_linked->setColumnWidth(1, 40);

    m_add = new QPushButton(AppIcon(IDI_ADD), QStringLiteral("+"));
    m_remove = new QPushButton(AppIcon(IDI_REMOVE), QStringLiteral("-"));
    m_configure = new QPushButton(QStringLiteral("Configure"));
    // All three buttons start hidden; the selection handlers show them only when their action has
    // a target.
    for (QPushButton* button : {m_add, m_remove, m_configure}) button->setVisible(false);
    auto* middle = new QVBoxLayout;
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch(1);
    middle->addWidget(m_configure);
    // The middle column keeps its width while the buttons come and go.
    auto* middleBox = new QWidget;
    middleBox->setLayout(middle);
    middleBox->setFixedWidth(80);

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_available, 1);
    lists->addWidget(middleBox);
    lists->addWidget(m_linked, 1);

    m_description = new QPlainTextEdit;
    m_description->setReadOnly(true);
    m_description->setMaximumHeight(70);
    auto* descriptionBox = new QGroupBox(QStringLiteral("Description:"));
    auto* descriptionLayout = new QVBoxLayout(descriptionBox);
    descriptionLayout->addWidget(m_description);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &CDeviceModulesDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CDeviceModulesDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(line);
    layout->addLayout(lists, 1);
    layout->addWidget(descriptionBox);
    layout->addLayout(buttons);
    resize(600, 440);

    connect(m_add, &QPushButton::clicked, this, &CDeviceModulesDlg::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CDeviceModulesDlg::OnRemove);
    connect(m_configure, &QPushButton::clicked, this, &CDeviceModulesDlg::OnConfigure);
    connect(m_available, &QTreeWidget::itemSelectionChanged, this, &CDeviceModulesDlg::OnAvailableSelection);
    connect(m_linked, &QTreeWidget::itemSelectionChanged, this, &CDeviceModulesDlg::OnLinkedSelection);
    connect(m_available, &QTreeWidget::itemDoubleClicked, this, &CDeviceModulesDlg::OnAdd);
    connect(m_linked, &QTreeWidget::itemDoubleClicked, this, &CDeviceModulesDlg::OnRemove);

    // Without a device the dialog keeps its generic title, empty lists and a null editor.
    if (m_device == nullptr) return;
    setWindowTitle(QStringLiteral("Device modules for %1 %2")
                       .arg(m_device->GetNodeId())
                       .arg(ToDisplayText(m_device->GetProductName())));
    m_editor = std::make_unique<ModuleListEditor>(*m_device);
    for (const CCanModule* module : m_editor->AvailableModules()) {
        auto* item = new QTreeWidgetItem(m_available);
        item->setText(0, ToDisplayText(module->GetProductName()));
        item->setIcon(0, ModuleIcon(false));
        // The module number rides in the item's user role, so the handlers need no lookup by text.
        item->setData(0, kModuleRole, module->GetModuleNo());
    }
    FillLinked();
}

CDeviceModulesDlg::~CDeviceModulesDlg() = default;

// select is a row index to reselect after the rebuild; the default of -1 leaves no row selected,
// so Remove and Configure hide again.
void CDeviceModulesDlg::FillLinked(int select)
{
    // Blocking signals keeps clear() and setSelected from firing OnLinkedSelection once per row;
    // after unblocking, a single explicit call brings the buttons and description in line with the
    // final selection.
    QSignalBlocker block(m_linked);
    m_linked->clear();
    if (!m_editor) return;
    const auto& rows = m_editor->Linked();
    for (size_t i = 0; i < rows.size(); ++i) {
        const LinkedModule& row = rows[i];
        auto* item = new QTreeWidgetItem(m_linked);
        // A stored module the EDS no longer offers keeps its place.
        item->setText(0, row.module ? ToDisplayText(row.module->GetProductName())
                                    : QStringLiteral("? (%1)").arg(row.number));
        // The second column shows "+" only for rows the editor marks as linked.
        item->setText(1, row.linked ? QStringLiteral("+") : QString());
        item->setIcon(0, ModuleIcon(row.applied));
        item->setData(0, kModuleRole, row.number);
        if (static_cast<int>(i) == select) item->setSelected(true);
    }
    block.unblock();
    OnLinkedSelection();
}

// Returns the topmost selected row, because the linked list allows several selected rows, or -1
// when none is selected.
int CDeviceModulesDlg::FirstSelectedLinked() const
{
    for (int i = 0; i < m_linked->topLevelItemCount(); ++i)
        if (m_linked->topLevelItem(i)->isSelected()) return i;
    return -1;
}

void CDeviceModulesDlg::OnAvailableSelection()
{
    const QList<QTreeWidgetItem*> selected = m_available->selectedItems();
    m_add->setVisible(!selected.isEmpty());
    // The description changes only for a single selection; clearing the selection leaves the last
    // text in place.
    if (selected.size() == 1 && m_editor)
        m_description->setPlainText(
            ToDisplayText(m_editor->Description(static_cast<WORD>(selected.front()->data(0, kModuleRole).toInt()))));
}

void CDeviceModulesDlg::OnLinkedSelection()
{
    const QList<QTreeWidgetItem*> selected = m_linked->selectedItems();
    m_remove->setVisible(!selected.isEmpty());
    bool configurable = false;
    // Configure appears only when exactly one row is selected and the editor reports that position
    // as configurable. With several rows selected, Remove stays visible but Configure hides.
    if (selected.size() == 1 && m_editor) {
        const int position = m_linked->indexOfTopLevelItem(selected.front());
        m_description->setPlainText(
            ToDisplayText(m_editor->Description(static_cast<WORD>(selected.front()->data(0, kModuleRole).toInt()))));
        configurable = m_editor->IsConfigurable(position);
    }
    m_configure->setVisible(configurable);
}

void CDeviceModulesDlg::OnAdd()
{
    const QList<QTreeWidgetItem*> selected = m_available->selectedItems();
    if (selected.isEmpty() || !m_editor) return;
    // The new module goes in at the first selected linked row; -1 is passed to the editor when
    // nothing on the right is selected.
    const int position = FirstSelectedLinked();
    m_editor->Add(static_cast<WORD>(selected.front()->data(0, kModuleRole).toInt()), position);
    FillLinked();
}

void CDeviceModulesDlg::OnRemove()
{
    if (!m_editor) return;
    std::vector<int> positions;
    for (int i = 0; i < m_linked->topLevelItemCount(); ++i)
        if (m_linked->topLevelItem(i)->isSelected()) positions.push_back(i);
    // Top to bottom, each position shifted by the rows already taken out.
    int taken = 0;
    // Example: with rows 1 and 3 selected, row 1 is removed first, taken becomes 1, and then
    // position 2 is removed, which is the old row 3.
    for (int position : positions) {
        if (m_editor->Remove(position - taken) == ModuleListEditor::RemoveResult::Refused) {
            AfxMessageBox("Can not remove linked module.\n Disconnect PDO first", MB_OK);
            // A refusal stops the loop, and rows already removed stay removed.
            break;
        }
        ++taken;
    }
    FillLinked();
}

void CDeviceModulesDlg::OnConfigure()
{
    if (!m_editor) return;
    const int position = FirstSelectedLinked();
    if (position < 0) return;
    ConfigurePorts ports;
    ports.library = &GetModuleLibrary();
    // A path counts as usable when it can be opened for reading.
    ports.canOpen = [](const std::string& path) {
        QFile file(FromFilePath(path));
        return file.open(QIODevice::ReadOnly);
    };
    // The file dialog opens at the built path with the config filter; the extension's first
    // character is dropped to give the default suffix.
    ports.askFile = [this](const std::string& built, const std::string& extension) {
        const QString filter = QString::fromStdString(AppExportPorts::DialogFilter("Config files (*.gs*)|*.gs*||"));
        return ToFilePath(GetFileDialogPort().GetOpenFileNameAt(this, QString(), FromFilePath(built), filter,
                                                                QString::fromStdString(extension.substr(1))));
    };
    ports.message = [](const std::string& text) { AfxMessageBox(text, MB_OK); };
    // This is set before ConfigureModule runs, so the dialog reports Applied whatever the
    // configuration does.
    m_applied = true;
    ConfigureModule(*m_editor, position, ports);
    // Rebuilding with position reselects the configured row and refreshes its applied icon.
    FillLinked(position);
}

void CDeviceModulesDlg::accept()
{
    if (m_editor) {
        // A wait cursor is shown while Apply writes the list; restoreOverrideCursor pops the
        // cursor that was pushed.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_editor->Apply();
        QApplication::restoreOverrideCursor();
        m_applied = true;
    }
    QDialog::accept();
}

bool RunDeviceModulesDialog(CCanDevice& device, CCanOpen3Model& /*model*/)
{
    CDeviceModulesDlg dlg(&device, QApplication::activeWindow());
    const int result = RunModal(dlg);
    // Configure applies the list too: its changes stand after Cancel.
    return result == QDialog::Accepted || dlg.Applied();
}
