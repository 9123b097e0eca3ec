/*
 * Finds and stores the EDS repository folder through QSettings, and wraps a directory picker as a
 * modal folder dialog. EdsBrowser fills the vendor tree from one repository scan, stored in
 * m_scan: a root item for the folder and one child per vendor, each carrying its vendor index. The
 * device list shows the current vendor's files, each carrying its row index. SelectedRecord maps
 * both indices back into m_scan, so the tree, the list and m_scan must come from the same Scan.
 */
#include "EdsBrowser.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSettings>
#include <QTreeWidget>

#include "CanTypes.h"
#include "DisplayText.h"
#include "FileDialogPort.h"
#include "MessageBox.h"
#include "StringTable.h"

namespace {

constexpr int kVendorRole = Qt::UserRole;
constexpr int kRowRole = Qt::UserRole;
// File, Product, Version, Rev, Descr.
constexpr int kColumnWidths[5] = {100, 150, 50, 50, 300};

QSettings AppSettings() { return QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")); }

QString Text(UINT id) { return ToDisplayText(LoadStringById(id)); }

}  // namespace

QString StoredRepositoryFolderKey() { return QStringLiteral("Settings/DeviceTypeDialog/EdsFolder"); }

// The stored folder is passed on only when the settings hold the key; otherwise RepositoryFolder
// gets a null pointer and decides from the start path and the program folder.
std::string BrowserStartFolder(const std::string& startPath)
{
    const std::string programFolder = ToFilePath(QCoreApplication::applicationDirPath());
    QSettings settings = AppSettings();
    if (settings.contains(StoredRepositoryFolderKey())) {
        const std::string stored = ToFilePath(settings.value(StoredRepositoryFolderKey()).toString());
        return RepositoryFolder(startPath, &stored, programFolder);
    }
    return RepositoryFolder(startPath, nullptr, programFolder);
}

void StoreRepositoryFolder(const std::string& folder)
{
    AppSettings().setValue(StoredRepositoryFolderKey(), FromFilePath(folder));
}

CFolderDialog::CFolderDialog(const std::string& startFolder, unsigned titleId, QWidget* owner)
    : m_owner(owner), m_title(titleId != 0 ? Text(titleId) : QString()), m_folder(startFolder)
{
}

int CFolderDialog::DoModal()
{
    // An empty answer means the picker was cancelled; m_folder then keeps its start value.
    const QString chosen = GetFileDialogPort().GetExistingDirectory(m_owner, m_title, FromFilePath(m_folder));
    if (chosen.isEmpty()) return IDCANCEL;
    m_folder = ToFilePath(chosen);
    return IDOK;
}

EdsBrowser::EdsBrowser(QTreeWidget* tree, QTreeWidget* list, QObject* parent)
    : QObject(parent), m_tree(tree), m_list(list)
{
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);

    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    // The header texts come from the string table by id, in the order set out in kColumnWidths.
    m_list->setHeaderLabels({Text(6161), Text(6162), Text(6164), Text(6163), Text(6160)});
    for (int i = 0; i < 5; ++i) m_list->setColumnWidth(i, kColumnWidths[i]);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { FillDevices(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { emit RecordSelectionChanged(!SelectedRecord().edsPath.empty()); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { emit RecordActivated(); });
}

void EdsBrowser::Scan(const std::string& folder, bool preselect)
{
    // The list is cleared before the tree because clearing the tree changes the current item,
    // which refills the list from m_scan.
    m_list->clear();
    m_tree->clear();
    m_folder = folder.empty() ? BrowserStartFolder(m_startPath) : folder;
    m_scan = ScanEdsRepository(m_folder);

    auto* root = new QTreeWidgetItem(m_tree);
    const QString shown = FromFilePath(m_folder);
    // Example: a 300-pixel viewport gives 260 pixels of room for the path; a 100-pixel viewport
    // would give 60, so the minimum of 80 applies. The tooltip still holds the full path.
    const int width = std::max(80, m_tree->viewport()->width() - 40);
    root->setText(0, QFontMetrics(m_tree->font()).elidedText(shown, Qt::ElideMiddle, width));
    root->setToolTip(0, shown);
    // -1 marks the root as naming no vendor.
    root->setData(0, kVendorRole, -1);
    QTreeWidgetItem* chosen = nullptr;
    // Vendors are listed in sorted order, but each item keeps its index into m_scan.vendors.
    for (int index : SortedVendorOrder(m_scan)) {
        auto* item = new QTreeWidgetItem(root);
        item->setText(0, ToDisplayText(m_scan.vendors[index].vendor));
        item->setData(0, kVendorRole, index);
        if (preselect && index == m_scan.preselect) chosen = item;
    }
    root->setExpanded(true);
    if (chosen != nullptr) {
        m_tree->setCurrentItem(chosen);
        m_tree->setFocus();
    }
    // The list is empty after a rescan, so no record is selectable.
    emit RecordSelectionChanged(false);
}

void EdsBrowser::SelectFolder(QWidget* owner, bool preselect)
{
    CFolderDialog dialog(m_folder, 6287, owner);
    if (dialog.DoModal() != IDOK) return;
    // The folder is stored before rescanning, so the next start uses it even if the scan finds
    // nothing.
    StoreRepositoryFolder(dialog.GetFolder());
    Scan(dialog.GetFolder(), preselect);
}

void EdsBrowser::FillDevices()
{
    m_list->clear();
    const QTreeWidgetItem* item = m_tree->currentItem();
    // The root and no selection name no vendor: nothing to list.
    const int vendor = item != nullptr ? item->data(0, kVendorRole).toInt() : -1;
    if (vendor >= 0 && vendor < static_cast<int>(m_scan.vendors.size())) {
        const auto& files = m_scan.vendors[vendor].files;
        for (size_t row = 0; row < files.size(); ++row) {
            const __eds_info__& record = files[row];
            std::string folder, file;
            // Only the file name part of the path is shown; the full path stays in the record.
            SplitFolderFile(record.edsPath, folder, file);
            auto* line = new QTreeWidgetItem(m_list);
            line->setText(0, FromFilePath(file));
            line->setText(1, ToDisplayText(record.productName));
            line->setText(2, ToDisplayText(record.productNumber));
            line->setText(3, ToDisplayText(record.revision));
            line->setText(4, ToDisplayText(record.description));
            // The row index points into this vendor's files, and SelectedRecord uses it to find
            // the record again.
            line->setData(0, kRowRole, static_cast<int>(row));
        }
    }
    // File, product, version and revision show whole in the user's font;
    // a column never gets narrower than its own width.
    for (int column = 0; column < 4; ++column) {
        m_list->resizeColumnToContents(column);
        m_list->setColumnWidth(column, std::max(m_list->columnWidth(column), kColumnWidths[column]));
    }
    // Refilling drops any selection, so OK must be disabled again.
    emit RecordSelectionChanged(false);
}

// Returns an empty record when there is no current vendor, no selected row, or an index outside
// m_scan. An empty edsPath is how the dialog and the signal recognise that nothing is chosen.
__eds_info__ EdsBrowser::SelectedRecord() const
{
    const QTreeWidgetItem* vendorItem = m_tree->currentItem();
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    if (vendorItem == nullptr || rows.isEmpty()) return __eds_info__{};
    const int vendor = vendorItem->data(0, kVendorRole).toInt();
    const int row = rows.front()->data(0, kRowRole).toInt();
    if (vendor < 0 || vendor >= static_cast<int>(m_scan.vendors.size())) return __eds_info__{};
    const auto& files = m_scan.vendors[vendor].files;
    if (row < 0 || row >= static_cast<int>(files.size())) return __eds_info__{};
    return files[row];
}
