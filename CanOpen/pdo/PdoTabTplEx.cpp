/*
 * The mapping pane for one PDO of one device. A device combo and a PDO combo choose m_record,
 * which is a node id and a PDO key. Load resolves that record against the view's devices, fills
 * both combos, and fills the kRows mapping rows from the PDO. The three-column list shows the rows
 * as index, subindex and bit length. A click on a cell opens a floating combo; its choice goes
 * through CommitInPlace into m_rows and is redrawn by FillList. ApplyMapping writes the rows back
 * to the device. While the combos are being refilled, m_filling makes the combos' handlers return
 * at once.
 */
#include "PdoTabTplEx.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <map>

#include "AppResources.h"
#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "CanTypes.h"
#include "DisplayText.h"
#include "ObjDictNode.h"
#include "PdoTabView.h"

namespace {
// Kinds stored under kKindRole on the in-place combo's items; the object key or value is stored
// under kValueRole.
enum ItemKind { EmptyItem = 0, ObjectItem = 1, NetVarItem = 2, OtherItem = 3 };
constexpr int kKindRole = Qt::UserRole;
constexpr int kValueRole = Qt::UserRole + 1;

// Formats one value with a printf format into a fixed 32-byte buffer.
QString Hex(const char* format, unsigned value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer);
}

QRect Dlu(int x, int y, int w, int h)
{
    return QRect(VirtualDialog::DluX(x), VirtualDialog::DluY(y), VirtualDialog::DluX(w), VirtualDialog::DluY(h));
}

// The in-place editor: tells its pane when its list closes, whether an item
// was chosen or not.
class InPlaceCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Called after every close of the list, whether or not an item was chosen.
    std::function<void()> onPopupHidden;

    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (onPopupHidden) onPopupHidden();
    }
};

// The image of a mapped row: a small object block.
QIcon MappedIcon(bool readOnly)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(40, 70, 120));
    p.setBrush(QColor(120, 170, 230));
    p.drawRect(2, 4, 11, 8);
    p.drawLine(4, 7, 11, 7);
    p.drawLine(4, 9, 11, 9);
    // Read-only entries get an extra icon drawn over the block.
    if (readOnly) p.drawPixmap(0, 0, AppIcon(206).pixmap(16, 16));
    return QIcon(pixmap);
}
}  // namespace

PdoTabTplEx::PdoTabTplEx(int number, PdoTabView* view, QWidget* parent, const PdoSelectionKey& record)
    : VirtualDialog(view, parent), m_number(number), m_rows(kRows)
{
    auto* deviceLabel = new QLabel(QStringLiteral("Device:"), this);
    deviceLabel->setGeometry(Dlu(4, 3, 37, 10));
    deviceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_deviceCombo = new QComboBox(this);
    m_deviceCombo->setGeometry(Dlu(45, 1, 85, 13));
    m_captionLabel = new QLabel(QStringLiteral("PDO:"), this);
    m_captionLabel->setGeometry(Dlu(6, 17, 56, 10));
    m_captionLabel->setAlignment(Qt::AlignCenter);
    m_pdoCombo = new QComboBox(this);
    m_pdoCombo->setGeometry(Dlu(64, 14, 66, 13));
    m_list = new QTableWidget(kRows, 3, this);
    m_list->setGeometry(Dlu(6, 29, 124, 86));
    m_list->horizontalHeader()->hide();
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list height is split over kRows rows, one pixel less each for the grid, so that every
    // row fits with the scroll bars switched off.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->height() / kRows - 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(Dlu(1, 1, 1, 114));

    // The client width of the list as placed (the viewport is sized only
    // when the pane is first shown).
    const int client = m_list->width() - 2 * m_list->frameWidth();
    // The first two columns share what is left after 40 pixels. Example: a client width of 200
    // gives m_unit 80, column 0 gets 97, column 1 gets 63 and the bit column gets 200-160-1 = 39.
    m_unit = (client - 40) / 2;
    // A mapping entry's length reads up to "255 bit"; where the user's font
    // needs more room than the bit column has, the list and the pane grow.
    const int bitColumn = client - 2 * m_unit - 1;
    // The focus frame margin plus one on each side, and one more pixel.
    const int cellMargin = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) + 1;
    const int widest = QFontMetrics(m_list->font()).horizontalAdvance(QStringLiteral("255 bit")) + cellMargin;
    // Example: if "255 bit" needs 50 pixels and the bit column has 39, grow is 11. The list and
    // the bit column widen by 11, and so does the recorded pane width.
    const int grow = std::max(0, widest - bitColumn);
    m_list->resize(m_list->width() + grow, m_list->height());
    m_list->setColumnWidth(0, m_unit + 17);
    m_list->setColumnWidth(1, m_unit - 17);
    m_list->setColumnWidth(2, bitColumn + grow);

    auto* inplace = new InPlaceCombo(m_list->viewport());
    // A choice commits right after the list closes; a list closed without
    // one leaves the cell as it was and must not stay over it.
    inplace->onPopupHidden = [this] {
        // The close is handled on a zero-time timer so that a commit from activated gets in first.
        // After a commit m_editRow is -1, and a new edit has raised m_editSerial, so either case
        // leaves the editor alone.
        const int serial = m_editSerial;
        QTimer::singleShot(0, this, [this, serial] {
            if (serial != m_editSerial || m_editRow < 0) return;
            m_inplace->hide();
            m_editRow = m_editColumn = -1;
            m_list->clearSelection();
        });
    };
    m_inplace = inplace;
    m_inplace->hide();
    // activated also fires when the item that is already current is picked again, so that choice
    // still commits.
    connect(m_inplace, &QComboBox::activated, this, [this](int item) { CommitInPlace(item); });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int column) { EditCell(row, column); });
    connect(m_deviceCombo, &QComboBox::activated, this, [this](int item) { OnDeviceChosen(item); });
    connect(m_pdoCombo, &QComboBox::activated, this, [this](int item) { OnPdoChosen(item); });

    RecordSize(DluX(131) + grow, DluY(116));
    SetNumber(number);
    // Every branch of the load fills the list.
    Load(record, true);
}

void PdoTabTplEx::SetNumber(int n)
{
    m_number = n;
    // Number 0 is the transmit pane; any other number labels a receive pane.
    m_caption = n == 0 ? QStringLiteral("Tx PDO:") : QStringLiteral("Rx PDO %1:").arg(n);
    m_captionLabel->setText(m_caption);
}

// Resolved anew on each call, so it is null as soon as the view no longer offers the node.
CCanDevice* PdoTabTplEx::GetSelectedDevice() const { return View()->ResolveDevice(m_record.nodeId); }

CCanPdo* PdoTabTplEx::GetSelectedPdo() const
{
    CCanDevice* device = GetSelectedDevice();
    if (device == nullptr || m_record.pdoKey == 0) return nullptr;
    CCanPdo* pdo = device->FindPdoByKey(m_record.pdoKey);
    // A key whose PDO points the other way than this pane also gives null.
    return pdo != nullptr && (pdo->IsTransmitPdo() ? 1 : 0) == Direction() ? pdo : nullptr;
}

void PdoTabTplEx::Reset()
{
    m_record = {};
    m_comm.Clear();
    m_inplace->hide();
    m_editRow = m_editColumn = -1;
    FillDeviceCombo(0);
    m_pdoCombo->clear();
    ClearList();
}

void PdoTabTplEx::Load(const PdoSelectionKey& record, bool selectFirst)
{
    // A record of zeros stands for an empty pane.
    if (record.nodeId == 0 && record.pdoKey == 0) {
        Reset();
        return;
    }
    m_record = record;
    CCanDevice* device = GetSelectedDevice();
    if (device == nullptr) {
        Reset();
        return;
    }
    // The final record first, so the pane loads once and tells the view
    // once.
    bool autoSelected = false;
    std::vector<CCanPdo*> pdos;
    device->GetPdos(pdos, Direction(), TRUE);
    // A key that no longer resolves is dropped. Only if selectFirst is set does the first PDO of
    // this direction take its place.
    if (GetSelectedPdo() == nullptr) m_record.pdoKey = 0;
    if (m_record.pdoKey == 0 && selectFirst && !pdos.empty()) {
        m_record.pdoKey = MakePdoKey(pdos.front()->GetCommIndex(), Direction());
        autoSelected = true;
    }
    FillDeviceCombo(m_record.nodeId);
    FillPdoCombo(device);
    CCanPdo* pdo = GetSelectedPdo();
    m_comm.Fill(*device, pdo);
    if (pdo != nullptr)
        OnPdoConnectionChanged(pdo->IsConnected() ? 1 : 0, pdo);
    else
        ClearList();
    // The view is told only about an automatic choice. OnPdoChosen asks for Reevaluate itself.
    if (autoSelected) View()->Reevaluate();
}

void PdoTabTplEx::FillDeviceCombo(int nodeId)
{
    m_filling = true;
    m_deviceCombo->clear();
    // The leading empty item, with data 0, means no device; choosing it removes a receive pane.
    m_deviceCombo->addItem(QString(), 0);
    // By node id: as text, node 10 would come before node 2.
    std::map<int, QString> items;
    for (CCanDevice* device : View()->OfferedDevices())
        items.emplace(device->GetNodeId(),
                      QStringLiteral("%1 %2").arg(device->GetNodeId()).arg(ToDisplayText(device->GetProductName())));
    int selected = 0;
    for (const auto& [id, text] : items) {
        m_deviceCombo->addItem(text, id);
        // Ids are compared in 16 bits. A nodeId of 0 never selects a device, so the empty item
        // stays current.
        if (static_cast<WORD>(id) == static_cast<WORD>(nodeId) && nodeId != 0) selected = m_deviceCombo->count() - 1;
    }
    m_deviceCombo->setCurrentIndex(selected);
    m_filling = false;
}

void PdoTabTplEx::FillPdoCombo(const CCanDevice* device)
{
    m_filling = true;
    m_pdoCombo->clear();
    if (device != nullptr) {
        // The empty item is added only with a device, so an empty PDO combo means the pane has no
        // device, which OnDeviceChosen relies on.
        m_pdoCombo->addItem(QString(), 0u);
        std::vector<CCanPdo*> pdos;
        device->GetPdos(pdos, Direction(), TRUE);
        for (const CCanPdo* pdo : pdos) {
            const DWORD key = MakePdoKey(pdo->GetCommIndex(), Direction());
            m_pdoCombo->addItem(Hex("0x%04X", pdo->GetCommIndex()), key);
            // With no matching key, the first item added, the empty one, stays current.
            if (key == m_record.pdoKey) m_pdoCombo->setCurrentIndex(m_pdoCombo->count() - 1);
        }
    }
    m_filling = false;
}

void PdoTabTplEx::ClearRows()
{
    m_rows.assign(kRows, MappingRow{});
    m_inplace->hide();
    m_editRow = m_editColumn = -1;
}

void PdoTabTplEx::ClearList()
{
    ClearRows();
    FillList();
    // No PDO, nothing connected: a reused pane must not keep the disabled
    // list of the connected PDO it showed before.
    m_list->setEnabled(true);
}

void PdoTabTplEx::FillList()
{
    // Every cell is rebuilt from m_rows. Empty rows get the empty icon in their first two columns,
    // and mapped rows get the block icon in column 0.
    const QIcon empty = AppIcon(148);
    for (int r = 0; r < kRows; ++r) {
        const MappingRow& row = m_rows[r];
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(row.text[c]));
            item->setTextAlignment((c == 1 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            if (row.kind == MappingRow::Empty && c < 2) item->setIcon(empty);
            if (row.kind != MappingRow::Empty && c == 0) item->setIcon(MappedIcon(row.readOnly));
            m_list->setItem(r, c, item);
        }
    }
}

void PdoTabTplEx::OnPdoConnectionChanged(int state, CCanPdo* pdo)
{
    CCanPdo* own = GetSelectedPdo();
    // Notices about other PDOs, or any notice while this pane shows no PDO, are ignored.
    if (pdo == nullptr || pdo != own) return;
    ClearRows();
    FillPdoCombo(GetSelectedDevice());
    // With no device the rows stay cleared, so the list shows them empty.
    if (CCanDevice* device = GetSelectedDevice()) m_rows = RowsFromPdo(*device, *pdo);
    FillList();
    // A connected PDO (nonzero state) disables the list, and EditCell then refuses to open.
    m_list->setEnabled(state == 0);
}

void PdoTabTplEx::OnDevicesChanged()
{
    // The pane's device has vanished: the pane goes back to empty.
    if (m_record.nodeId != 0 && GetSelectedDevice() == nullptr) {
        Reset();
        return;
    }
    FillDeviceCombo(m_record.nodeId);
}

void PdoTabTplEx::OnDeviceChosen(int item)
{
    if (m_filling) return;
    const int nodeId = m_deviceCombo->itemData(item).toInt();
    // The transmit pane stays even without a device; a receive pane is removed.
    if (nodeId == 0 && !IsTxPane()) {
        hide();
        View()->RemovePane(this);
        return;
    }
    // The trailing empty pane got a device: the view offers the next one.
    // Only a pane without a device has an empty PDO list: one whose device
    // has no PDO of this direction still holds the empty item.
    const bool wasTrailing = m_record.pdoKey == 0 && m_pdoCombo->count() == 0;
    if (wasTrailing) View()->AddPane(this);
    // Reselecting the same device does not reload. A new device loads with no PDO chosen.
    if (nodeId != m_record.nodeId) Load({nodeId, 0}, false);
    View()->UpdateRoot();
}

void PdoTabTplEx::OnPdoChosen(int item)
{
    if (m_filling) return;
    const DWORD key = m_pdoCombo->itemData(item).toUInt();
    // The empty item has key 0, which loads the device with an empty list.
    Load({m_record.nodeId, key}, false);
    View()->Reevaluate();
}

void PdoTabTplEx::EditCell(int row, int column)
{
    m_list->clearSelection();
    // The bit-length column, read-only rows and a disabled list never open the editor.
    if (row < 0 || row >= kRows || column > 1 || m_rows[row].readOnly || !m_list->isEnabled()) return;
    CCanDevice* device = GetSelectedDevice();
    if (device == nullptr || GetSelectedPdo() == nullptr) return;
    m_inplace->clear();
    if (column == 0) {
        // Column 0 offers the empty item first, then objects, net variables and the other entries.
        m_inplace->addItem(QString(), QVariant());
        m_inplace->setItemData(0, EmptyItem, kKindRole);
        auto add = [this](const std::string& text, int kind, unsigned value) {
            m_inplace->addItem(QString::fromStdString(text));
            m_inplace->setItemData(m_inplace->count() - 1, kind, kKindRole);
            m_inplace->setItemData(m_inplace->count() - 1, value, kValueRole);
        };
        for (const auto& [text, key] : m_comm.objects) add(text, ObjectItem, key);
        for (const auto& [text, key] : m_comm.netVars) add(text, NetVarItem, key);
        for (const auto& [text, value] : m_comm.others) add(text, OtherItem, static_cast<unsigned>(value));
    } else {
        // Column 1 offers the subindexes from 1 up to the row's highest subindex that exist and
        // that no connected PDO of this direction uses. Example: for highest 8 with subindex 3 in
        // use, the list is 0x01, 0x02 and 0x04 to 0x08.
        const WORD index = ParseHexWord(m_rows[row].text[0]);
        const CObjDictNode* root = device->FindNode(index, 0);
        const std::set<DWORD> used = ValuesUsedByConnectedPdos(*device, Direction());
        const int highest = root != nullptr ? root->GetMaxSubIndex() : 0;
        for (int s = 1; s <= highest; ++s) {
            if (device->FindNode(index, static_cast<WORD>(s)) == nullptr) continue;
            if (used.count(device->MakeMappingEntry(index, static_cast<WORD>(s))) != 0) continue;
            m_inplace->addItem(Hex("0x%02X", static_cast<unsigned>(s)));
            m_inplace->setItemData(m_inplace->count() - 1, ObjectItem, kKindRole);
            m_inplace->setItemData(m_inplace->count() - 1, s, kValueRole);
        }
        const int current = m_inplace->findText(QString::fromStdString(m_rows[row].text[1]));
        if (current >= 0) m_inplace->setCurrentIndex(current);
    }
    // With nothing to choose, no editor is shown.
    if (m_inplace->count() == 0) return;
    // Raising the serial cancels any close still pending from an earlier list.
    ++m_editSerial;
    m_editRow = row;
    m_editColumn = column;
    const QRect cell = m_list->visualItemRect(m_list->item(row, column));
    // The editor reaches 5 pixels above and below the cell, clamped at the top of the viewport.
    m_inplace->setGeometry(cell.left(), cell.top() - 5 < 0 ? 0 : cell.top() - 5, m_unit, cell.height() + 10);
    m_inplace->view()->setMinimumWidth(m_list->columnWidth(column) * 3 / 2);
    m_inplace->show();
    m_inplace->setFocus();
    // The list opens only when the pane can be seen.
    if (isVisible()) m_inplace->showPopup();
}

void PdoTabTplEx::CommitInPlace(int item)
{
    // The edit is ended before the checks, so no early return leaves the editor open.
    const int row = m_editRow;
    const int column = m_editColumn;
    m_inplace->hide();
    m_editRow = m_editColumn = -1;
    CCanDevice* device = GetSelectedDevice();
    // A row of -1 means no edit was running.
    if (row < 0 || item < 0 || item >= m_inplace->count() || device == nullptr) return;
    const int kind = m_inplace->itemData(item, kKindRole).toInt();
    const unsigned value = m_inplace->itemData(item, kValueRole).toUInt();
    MappingRow& target = m_rows[row];
    // An object that the device lacks empties the row; otherwise the row takes the object's index,
    // subindex, bit size and three texts.
    auto setObject = [&](WORD index, WORD sub) {
        const CObjDictNode* entry = device->FindNode(index, sub);
        if (entry == nullptr) {
            target = MappingRow::Emptied();
            return;
        }
        target.kind = MappingRow::Object;
        target.index = index;
        target.sub = sub;
        target.bits = entry->GetBitSize();
        target.text[0] = Hex("0x%04X", index).toStdString();
        target.text[1] = Hex("0x%02X", sub).toStdString();
        // Example: 8 bits reads "8 bit".
        target.text[2] = Hex("%d bit", target.bits).toStdString();
    };
    if (column == 0) {
        if (kind == EmptyItem) {
            target = MappingRow::Emptied();
        } else if (kind == NetVarItem) {
            target = MappingRow{};
            target.kind = MappingRow::NetVar;
            target.netVarKey = static_cast<WORD>(value);
            target.text[0] = m_inplace->itemText(item).toStdString();
            target.text[1].clear();
            target.text[2].clear();
        } else if (kind == ObjectItem) {
            const WORD index = KeyIndex(value);
            // A negative result means no subindex fits, and the row keeps its old contents.
            const int sub = ChooseSubIndex(m_rows, row, *device, index, KeySubIndex(value),
                                           ValuesUsedByConnectedPdos(*device, Direction()));
            if (sub < 0) return;
            setObject(index, static_cast<WORD>(sub));
        }
    } else if (column == 1) {
        // The index comes from the row's object or, for other kinds, from the text in its first
        // column.
        setObject(target.kind == MappingRow::Object ? target.index : ParseHexWord(target.text[0]),
                  static_cast<WORD>(value));
    }
    FillList();
}

BOOL PdoTabTplEx::ApplyMapping(bool backup)
{
    return ::ApplyMapping(GetSelectedDevice(), GetSelectedPdo(), m_rows, backup);
}

int PdoTabTplEx::MovedReadOnlyEntry() const
{
    const CCanDevice* device = GetSelectedDevice();
    const CCanPdo* pdo = GetSelectedPdo();
    // Without a device or a PDO the result is 0.
    return device != nullptr && pdo != nullptr ? ::MovedReadOnlyEntry(*device, *pdo, m_rows) : 0;
}

void PdoTabTplEx::ReloadMapping()
{
    // The rows are refilled from the device's current PDO, and the list is enabled or disabled by
    // its connection.
    if (CCanPdo* pdo = GetSelectedPdo()) OnPdoConnectionChanged(pdo->IsConnected() ? 1 : 0, pdo);
}
