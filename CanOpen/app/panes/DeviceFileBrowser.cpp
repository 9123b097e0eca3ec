/*
 * Builds the device-browser page from a vendor tree and a device list in two group boxes, which an
 * EdsBrowser fills and watches. The repository is scanned lazily: EnsureScanned runs once after
 * the page is first shown, and choosing a folder by hand counts as that scan, both guarded by
 * m_scanned. When the browser reports an activated record with an EDS path, the record is stored
 * as the last device and passed to m_addNode. m_addNode defaults to AddNodeToActiveProject, which
 * hands the record to the active document's controller, and can be swapped through
 * SetAddNodeHandler.
 */
#include "DeviceFileBrowser.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "CanOpen3Controller.h"
#include "CanOpen4Doc.h"
#include "EdsBrowser.h"

// Without an active document or a controller the record is dropped without a message.
void AddNodeToActiveProject(const __eds_info__& record)
{
    CCanOpen4Doc* doc = CCanOpen4Doc::GetActiveDoc();
    if (doc == nullptr || doc->GetController() == nullptr) return;
    doc->GetController()->AddNodeFromDeviceFile(record);
}

// The default handler is set here, so m_addNode is never empty.
CDeviceTypeDlgO::CDeviceTypeDlgO(const std::string& startPath, QWidget* parent)
    : QWidget(parent), m_startPath(startPath), m_addNode(AddNodeToActiveProject)
{
    setObjectName(QStringLiteral("CDeviceTypeDlgO"));
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("vendors"));
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("devices"));

    m_vendorBox = new QGroupBox(QStringLiteral("&Device vendors:"));
    m_selectFolder = new QPushButton(QStringLiteral("&Select EDS folder..."));
    m_selectFolder->setFlat(true);
    auto* vendorLayout = new QVBoxLayout(m_vendorBox);
    vendorLayout->setContentsMargins(5, 5, 5, 5);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_selectFolder);
    vendorLayout->addLayout(buttonRow);
    vendorLayout->addWidget(m_tree, 1);

    m_deviceBox = new QGroupBox(QStringLiteral("&Available devices:"));
    auto* deviceLayout = new QVBoxLayout(m_deviceBox);
    deviceLayout->setContentsMargins(5, 5, 5, 5);
    deviceLayout->addWidget(m_list, 1);

    // The vendor box keeps its width; the device box takes the rest.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_vendorBox->setFixedWidth(280);
    layout->addWidget(m_vendorBox);
    layout->addWidget(m_deviceBox, 1);

    m_browser = new EdsBrowser(m_tree, m_list, this);
    m_browser->SetStartPath(m_startPath);
    connect(m_browser, &EdsBrowser::RecordActivated, this, &CDeviceTypeDlgO::OnDeviceActivated);
    // The flag is set before the folder dialog, so a later show does not start the automatic scan
    // over the chosen folder.
    connect(m_selectFolder, &QPushButton::clicked, this, [this] {
        m_scanned = true;
        m_browser->SelectFolder(this, true);
    });
}

void CDeviceTypeDlgO::SetAddNodeHandler(AddNodeHandler handler)
{
    // An empty std::function brings the default back instead of being stored.
    m_addNode = handler ? std::move(handler) : AddNodeHandler(AddNodeToActiveProject);
}

void CDeviceTypeDlgO::EnsureScanned()
{
    if (m_scanned) return;
    // The flag is set before Scan runs, so any later call returns at once.
    m_scanned = true;
    m_browser->Scan(std::string(), true);
}

void CDeviceTypeDlgO::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A large or remote repository must not hold up the window that shows
    // the page: the scan runs once the window is up.
    if (!m_scanned) QTimer::singleShot(0, this, &CDeviceTypeDlgO::EnsureScanned);
}

void CDeviceTypeDlgO::keyPressEvent(QKeyEvent* event)
{
    // The page is never closed from the keyboard.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CDeviceTypeDlgO::OnDeviceActivated()
{
    const __eds_info__ record = m_browser->SelectedRecord();
    // A record without an EDS path is ignored, and the previous last device stays.
    if (record.edsPath.empty()) return;
    // The record is stored first, so the handler receives the member that GetLastDevice returns.
    m_lastDevice = record;
    m_addNode(m_lastDevice);
}

CDeviceFileBrowser::CDeviceFileBrowser(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CDeviceFileBrowser"));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The embedded browser starts with an empty start path.
    m_browser = new CDeviceTypeDlgO(std::string(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}
