/*
 * Lays out a vendor tree and a device list and hands both to an EdsBrowser, which fills them from
 * the repository scan. The browser's RecordSelectionChanged signal drives the OK button, and
 * RecordActivated from a double-click goes straight to accept. accept copies the selected record
 * into m_result only when it names a file.
 */
#include "DeviceTypeDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AppResources.h"
#include "EdsBrowser.h"

namespace {
constexpr UINT IDI_EDS_DIALOG = 213;
}  // namespace

CDeviceTypeDlg::CDeviceTypeDlg(const std::string& startPath, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDeviceTypeDlg"));
    setWindowTitle(QStringLiteral("Electronic data sheet EDS"));

    auto* icon = new QLabel;
    icon->setPixmap(AppIcon(IDI_EDS_DIALOG).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("vendors"));
    m_selectRoot = new QPushButton(QStringLiteral("&Select root..."));
    auto* vendors = new QGroupBox(QStringLiteral("&Device vendors:"));
    auto* vendorLayout = new QVBoxLayout(vendors);
    vendorLayout->addWidget(m_tree, 1);
    vendorLayout->addWidget(m_selectRoot, 0, Qt::AlignLeft);

    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("devices"));
    auto* status = new QLabel;  // stays empty
    auto* devices = new QGroupBox(QStringLiteral("&Available devices:"));
    auto* deviceLayout = new QVBoxLayout(devices);
    deviceLayout->addWidget(m_list, 1);
    deviceLayout->addWidget(status);

    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addWidget(vendors, 2);
    body->addWidget(devices, 5);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("OK"));
    // OK starts disabled and is enabled only through the browser's RecordSelectionChanged signal.
    m_ok->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDeviceTypeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDeviceTypeDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    resize(900, 420);

    m_browser = new EdsBrowser(m_tree, m_list, this);
    m_browser->SetStartPath(startPath);
    connect(m_browser, &EdsBrowser::RecordSelectionChanged, m_ok, &QPushButton::setEnabled);
    connect(m_browser, &EdsBrowser::RecordActivated, this, &CDeviceTypeDlg::accept);
    // Select root asks for a new folder without preselecting a vendor.
    connect(m_selectRoot, &QPushButton::clicked, this, [this] { m_browser->SelectFolder(this, false); });
    // An empty folder makes Scan derive the start folder from the start path and the stored
    // setting.
    m_browser->Scan(std::string(), false);
}

void CDeviceTypeDlg::accept()
{
    const __eds_info__ record = m_browser->SelectedRecord();
    // Without a chosen device the dialog stays open.
    if (record.edsPath.empty()) return;
    m_result = record;
    QDialog::accept();
}
