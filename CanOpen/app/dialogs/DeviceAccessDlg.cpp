/*
 * Browses and edits a device's object dictionary, with a tree of entries beside the selected
 * entry's description, value, format, group and buttons. The tree is built from DictionaryTreeItem
 * data the device fills, and each item keeps its entry value under kValueRole. What is shown and
 * enabled is decided by m_state: the dialog feeds it selections through ItemOf, commits of the
 * typed value and button presses, then ShowState copies its fields into the widgets through
 * m_binder. A typed value is committed before anything moves away from its item. If the text is
 * refused, the tree is held on that item and the refusal is reported once the current event has
 * been handled. OK commits the value and the group.
 */
#include "DeviceAccessDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "AppResources.h"
#include "CanDevice.h"
#include "DisplayText.h"
#include "MessageBox.h"
#include "ModalDialogs.h"
#include "StringTable.h"
#include "NodeAttributesDlg.h"

namespace {

constexpr int IDC_VALUE = 1096;
constexpr int IDC_FORMAT = 1095;
constexpr int IDC_GROUP = 1183;
// Used both as the exchange's text limit and in PendingRefused, so the silent check and the
// reported one refuse the same texts.
constexpr int kMaxValueChars = 254;
constexpr UINT kImageStrip = 186;  // six 20 x 16 images
constexpr int kStripImages = 6;
constexpr int kValueRole = Qt::UserRole;

// Cuts the strip into six 20 x 16 icons from left to right. If the bitmap does not load, each icon
// is null, so image indexes stay valid.
std::vector<QIcon> TreeImages()
{
    std::vector<QIcon> images;
    const QPixmap strip = AppBitmap(kImageStrip, QSize(20 * kStripImages, 16));
    for (int i = 0; i < kStripImages; ++i)
        images.push_back(strip.isNull() ? QIcon() : QIcon(strip.copy(i * 20, 0, 20, 16)));
    return images;
}

// Builds the whole subtree recursively. The value is stored as quint32 so ItemOf and FindItem can
// read it back with toUInt, and an image index outside the list leaves the item without an icon.
QTreeWidgetItem* MakeItem(const DictionaryTreeItem& from, const std::vector<QIcon>& images)
{
    auto* item = new QTreeWidgetItem(QStringList(ToDisplayText(from.text)));
    item->setData(0, kValueRole, static_cast<quint32>(from.data));
    if (from.image >= 0 && from.image < static_cast<int>(images.size())) item->setIcon(0, images[from.image]);
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(from.children.size()));
    for (const DictionaryTreeItem& child : from.children) children.append(MakeItem(child, images));
    item->addChildren(children);
    return item;
}

// Depth-first search that includes from itself and returns the first match, or null when none is
// found.
const DictionaryTreeItem* FindTreeItem(const DictionaryTreeItem& from, DWORD value)
{
    if (from.data == value) return &from;
    for (const DictionaryTreeItem& child : from.children)
        if (const DictionaryTreeItem* found = FindTreeItem(child, value)) return found;
    return nullptr;
}

// Visits the item and then its whole subtree in pre-order. It cannot stop early, so callers guard
// their own work once they have a match.
void ForEachItem(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& fn)
{
    fn(item);
    for (int i = 0; i < item->childCount(); ++i) ForEachItem(item->child(i), fn);
}

}  // namespace

CDeviceAccessDlg::CDeviceAccessDlg(CCanDevice* device, const std::vector<CCanGroup*>& groups, QWidget* parent)
    : QDialog(parent), m_device(device), m_groups(groups), m_state(device)
{
    setWindowTitle(QStringLiteral("Object Dictionary"));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("ctl1092"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setMinimumSize(320, 360);

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("ctl1097"));
    m_description->setReadOnly(true);
    m_description->setTabStopDistance(QFontMetricsF(m_description->font()).horizontalAdvance(QLatin1Char(' ')) * 8);
    m_description->setMinimumHeight(140);

    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("ctl1183"));
    for (const CCanGroup* group : m_groups) m_group->addItem(ToDisplayText(GroupComboText(group)));

    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("ctl1096"));
    m_value->setEnabled(false);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("ctl1095"));
    for (const std::string& text : FormatTexts()) m_format->addItem(QString::fromStdString(text));

    m_change = new QPushButton(QStringLiteral("&Change"), this);
    m_change->setObjectName(QStringLiteral("ctl1094"));
    m_attributes = new QPushButton(QStringLiteral("A&ttributes"), this);
    m_attributes->setObjectName(QStringLiteral("ctl1099"));
    m_delete = new QPushButton(QStringLiteral("&Delete"), this);
    m_delete->setObjectName(QStringLiteral("ctl1100"));
    auto* newButton = new QPushButton(QStringLiteral("&New"), this);
    newButton->setObjectName(QStringLiteral("ctl1101"));
    auto* symbolic = new QPushButton(QStringLiteral("&Symbolic"), this);
    symbolic->setEnabled(false);
    auto* adjust = new QPushButton(QStringLiteral("&Adjust array"), this);
    adjust->setEnabled(false);

    auto* viewStyle = new QGroupBox(QStringLiteral("View Stile"), this);
    m_plain = new QRadioButton(QStringLiteral("Plain"), viewStyle);
    m_plain->setObjectName(QStringLiteral("ctl1102"));
    m_objLinks = new QRadioButton(QStringLiteral("ObjLinks"), viewStyle);
    m_objLinks->setObjectName(QStringLiteral("ctl1103"));
    auto* viewLayout = new QHBoxLayout(viewStyle);
    viewLayout->addWidget(m_plain);
    viewLayout->addWidget(m_objLinks);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ctl1085"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral(" Cancel"), this);
    cancel->setObjectName(QStringLiteral("ctl1087"));

    auto* side = new QGridLayout;
    side->addWidget(m_description, 0, 0, 1, 3);
    side->addWidget(new QLabel(QStringLiteral("Group :"), this), 1, 0);
    side->addWidget(m_group, 1, 1, 1, 2);
    side->addWidget(m_value, 2, 0, 1, 2);
    side->addWidget(m_change, 2, 2);
    side->addWidget(new QLabel(QStringLiteral("Format:"), this), 3, 0);
    side->addWidget(m_format, 3, 1);
    side->addWidget(m_attributes, 3, 2);
    side->addWidget(newButton, 4, 0);
    side->addWidget(m_delete, 4, 1);
    side->addWidget(symbolic, 4, 2);
    side->addWidget(viewStyle, 5, 0, 1, 2);
    side->addWidget(adjust, 5, 2);
    side->setRowStretch(6, 1);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(ok);
    okRow->addWidget(cancel);
    side->addLayout(okRow, 7, 0, 1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(side);

    m_binder.Bind(IDC_VALUE, m_value);
    m_binder.Bind(IDC_FORMAT, m_format);
    m_binder.Bind(IDC_GROUP, m_group);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CDeviceAccessDlg::OnCurrentItemChanged);
    connect(m_change, &QPushButton::clicked, this, &CDeviceAccessDlg::OnChange);
    connect(m_format, &QComboBox::activated, this, &CDeviceAccessDlg::OnFormat);
    connect(m_plain, &QRadioButton::clicked, this, [this] { OnViewStyle(false); });
    connect(m_objLinks, &QRadioButton::clicked, this, [this] { OnViewStyle(true); });
    connect(m_delete, &QPushButton::clicked, this, &CDeviceAccessDlg::OnDelete);
    connect(m_attributes, &QPushButton::clicked, this, &CDeviceAccessDlg::OnAttributes);
    connect(ok, &QPushButton::clicked, this, &CDeviceAccessDlg::accept);
    // The page's own Cancel closes as Escape does.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Start-up: the tree with linked objects, format dec, the device's group.
    FillTree(true);
    m_objLinks->setChecked(true);
    // Without a device both indexes are -1, which leaves the group combo with no selection.
    m_initialGroup = m_chosenGroup = m_device ? GroupIndexOf(m_groups, m_device->GetGroupId()) : -1;
    m_group->setCurrentIndex(m_chosenGroup);
    ShowState();
}

DictPageItem CDeviceAccessDlg::ItemOf(const QTreeWidgetItem* item)
{
    DictPageItem page;
    // A top-level item counts as the root; the dialog's own handlers refuse to delete it or open
    // its attributes.
    page.isRoot = item->parent() == nullptr;
    page.value = item->data(0, kValueRole).toUInt();
    page.hasChildren = item->childCount() > 0;
    return page;
}

// m_filling makes OnCurrentItemChanged ignore the signals that clear and rebuild emit, and updates
// are off while the tree is replaced.
void CDeviceAccessDlg::FillTree(bool followLinks)
{
    m_followLinks = followLinks;
    m_filling = true;
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    if (m_device) {
        DictionaryTreeItem root;
        m_device->FillDictionaryTree(&root, followLinks ? TRUE : FALSE);
        QTreeWidgetItem* item = MakeItem(root, TreeImages());
        m_tree->addTopLevelItem(item);
        item->setExpanded(root.expanded);
    }
    m_tree->setCurrentItem(nullptr);
    m_tree->setUpdatesEnabled(true);
    m_filling = false;
    // m_keep may point into the items just cleared, so it is dropped together with the state. The
    // format is reset to Dec, and the state and combo are kept in step.
    m_keep = nullptr;
    m_state.Clear();
    m_state.format = ValueFormat::Dec;
    m_format->setCurrentIndex(static_cast<int>(ValueFormat::Dec));
}

// Searches every top-level tree but skips the roots, returning the first non-root item holding
// itemValue.
QTreeWidgetItem* CDeviceAccessDlg::FindItem(DWORD itemValue) const
{
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < m_tree->topLevelItemCount() && !found; ++i)
        ForEachItem(m_tree->topLevelItem(i), [&](QTreeWidgetItem* item) {
            if (!found && item->parent() && item->data(0, kValueRole).toUInt() == itemValue) found = item;
        });
    return found;
}

// Checks without showing any message. Nothing is pending unless the value edit is enabled, and a
// text is refused if it is over the limit or the state does not accept it.
bool CDeviceAccessDlg::PendingRefused() const
{
    if (!m_state.editEnabled) return false;
    const std::string text = m_binder.GetText(IDC_VALUE);
    return DialogTextLength(text) > kMaxValueChars || !m_state.Accepts(text, m_value->isModified());
}

// Reads the text and applies the length limit; a text the state rejects then fails the exchange
// with the integer-parse message.
void CDeviceAccessDlg::ExchangeValue(CDataExchange& dx, std::string& text, bool edited) const
{
    dx.Text(IDC_VALUE, text);
    dx.MaxChars(text, kMaxValueChars);
    if (!m_state.Accepts(text, edited))
        dx.Fail(IDS_DDX_PARSE_INT, LoadStringById(IDS_DDX_PARSE_INT), MB_OK | MB_ICONEXCLAMATION);
}

// Returns true when nothing is editable. Otherwise the typed text is written through the state
// only if the exchange passes.
bool CDeviceAccessDlg::CommitPending()
{
    if (!m_state.editEnabled) return true;
    std::string text;
    const bool edited = m_value->isModified();
    // A refused text is not written; the edit keeps it and the focus.
    if (!m_binder.Exchange(true, [&](CDataExchange& dx) {
            ExchangeValue(dx, text, edited);
        }))
        return false;
    m_state.Commit(text, edited);
    return true;
}

// Moves the tree back under m_filling, so the forced move does not re-enter OnCurrentItemChanged.
// While a refusal is pending, further moves only update m_keep, so one timer handles them all.
void CDeviceAccessDlg::KeepCurrent(QTreeWidgetItem* item)
{
    m_filling = true;
    m_tree->setCurrentItem(item);
    m_filling = false;
    m_keep = item;
    if (m_refusalPending) return;
    m_refusalPending = true;
    // The rest waits until the click or key that tried to leave the item has
    // been handled: a mouse press selects the pressed item after the current
    // one changed, and a message box's own event loop shown from inside it
    // would let the press finish only once the box is closed.
    QTimer::singleShot(0, this, [this] {
        // The press that finished after the move may have selected another item, so the kept item
        // is made current again before the refusal is reported.
        m_refusalPending = false;
        if (m_keep != nullptr) {
            m_filling = true;
            m_tree->setCurrentItem(m_keep);
            m_filling = false;
            m_keep = nullptr;
        }
        // Shows the message and gives the edit the focus; should the text
        // have become acceptable meanwhile, it is simply written.
        if (CommitPending()) {
            if (QTreeWidgetItem* current = m_tree->currentItem())
                m_state.Select(ItemOf(current));
            else
                m_state.Clear();
            ShowState();
        }
    });
}

// The refusal check comes before any commit, so a refused text never leaves its item.
void CDeviceAccessDlg::OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (m_filling) return;
    if (m_refusalPending || PendingRefused()) {
        // The tree stays on the item being edited; the user is told once the
        // event that moved it has been handled.
        KeepCurrent(previous);
        return;
    }
    CommitPending();
    if (current)
        m_state.Select(ItemOf(current));
    else
        m_state.Clear();
    ShowState();
}

void CDeviceAccessDlg::ShowState()
{
    // Loads through the binder so the value keeps its bytes. setModified(false) then marks the
    // loaded text as untouched, because isModified is what later decides whether a text counts as
    // edited.
    m_binder.Exchange(false, [&](CDataExchange& dx) {
        dx.Text(IDC_VALUE, m_state.valueText);
        dx.MaxChars(m_state.valueText, kMaxValueChars);
    });
    m_value->setModified(false);
    m_description->setPlainText(ToDisplayText(m_state.description));
    m_value->setEnabled(m_state.editEnabled);
    m_change->setEnabled(m_state.changeEnabled);
    m_delete->setEnabled(m_state.deleteEnabled);
    m_attributes->setEnabled(m_state.attributesEnabled);
    m_format->setCurrentIndex(static_cast<int>(m_state.format));
}

// Only the edit is unlocked and focused; ShowState is not called, so the value shown stays in
// place for editing.
void CDeviceAccessDlg::OnChange()
{
    m_state.OnChange();
    m_value->setEnabled(true);
    m_value->setFocus();
}

void CDeviceAccessDlg::OnFormat(int index)
{
    // A negative index, meaning no current combo item, falls back to format index 1.
    m_state.OnFormat(static_cast<ValueFormat>(index < 0 ? 1 : index));
    const bool editEnabled = m_state.editEnabled;
    ShowState();
    m_value->setEnabled(editEnabled);
}

// The click has already checked the new radio button, so a refused commit re-checks the button of
// the mode still in use.
void CDeviceAccessDlg::OnViewStyle(bool followLinks)
{
    // A typed value is kept, as a selection change would keep it; a refused
    // one keeps the tree as it is.
    if (!CommitPending()) {
        (m_followLinks ? m_objLinks : m_plain)->setChecked(true);
        return;
    }
    FillTree(followLinks);
    ShowState();
}

// Nothing is deleted without a device, or for the root or no current item.
void CDeviceAccessDlg::OnDelete()
{
    if (!m_device) return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->parent()) return;
    if (AfxMessageBox("Do you really want to delete the object?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
    // The commit runs after the confirmation, so answering No leaves a typed value pending as
    // before.
    if (!CommitPending()) return;
    // Only the tree item goes; the entry stays in the dictionary.
    m_filling = true;
    // The item is deleted under m_filling so the resulting current-item change is ignored, and
    // m_keep is cleared so the pending timer never touches the deleted item.
    if (m_keep == item) m_keep = nullptr;
    delete item;
    m_filling = false;
    QTreeWidgetItem* now = m_tree->currentItem();
    if (now)
        m_state.Select(ItemOf(now));
    else
        m_state.Clear();
    ShowState();
}

// Works from page.value instead of the tree item, and reselects the page afterwards so the
// description reflects attributes written by the nested dialog.
void CDeviceAccessDlg::OnAttributes()
{
    if (!m_device) return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->parent()) return;
    const DictPageItem page = ItemOf(item);
    CObjDictNode* entry = ItemEntry(*m_device, page.value);
    if (!entry) return;
    NodeAttributesDlg dlg(entry, this);
    RunModal(dlg);
    if (dlg.Written()) {
        m_state.MarkChanged();
        RefreshItemTexts(page.value);
    }
    if (!CommitPending()) return;
    m_state.Select(page);
    ShowState();
}

void CDeviceAccessDlg::RefreshItemTexts(DWORD itemValue)
{
    // A rename shows in the tree at once: take the item's text as a fresh
    // fill would write it.
    DictionaryTreeItem root;
    // A throwaway tree is filled in the same link mode as the one on screen, so the text matches
    // what a refill would show.
    m_device->FillDictionaryTree(&root, m_followLinks ? TRUE : FALSE);
    const DictionaryTreeItem* fresh = FindTreeItem(root, itemValue);
    if (!fresh) return;
    // Every non-root item holding the value gets the new text, not just the current one.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        ForEachItem(m_tree->topLevelItem(i), [&](QTreeWidgetItem* item) {
            if (item->parent() && item->data(0, kValueRole).toUInt() == itemValue)
                item->setText(0, ToDisplayText(fresh->text));
        });
}

void CDeviceAccessDlg::accept()
{
    std::string text;
    int group = m_chosenGroup;
    const bool edited = m_value->isModified();
    // The value and the group are read in one exchange, so a failure in either keeps the dialog
    // open with the focus on the refused field.
    if (!m_binder.Exchange(true, [&](CDataExchange& dx) {
            ExchangeValue(dx, text, edited);
            dx.CBIndex(IDC_GROUP, group);
        }))
        return;
    // A value typed after "&Change" is kept as a selection change would keep it.
    m_state.Commit(text, edited);
    // m_chosenGroup changes only once both fields have been accepted.
    m_chosenGroup = group;
    QDialog::accept();
}

// groupIndex is written only on OK. The result is true if the state reports a change even after
// Cancel, or on OK when the group moved; for example, a group that starts at 2 and is confirmed as
// 3 gives true.
bool RunDeviceAccessDialog(CCanDevice& device, const std::vector<CCanGroup*>& groups, int& groupIndex)
{
    CDeviceAccessDlg dlg(&device, groups);
    const bool confirmed = RunModal(dlg) == QDialog::Accepted;
    if (confirmed) groupIndex = dlg.ChosenGroupIndex();
    return dlg.Changed() || (confirmed && dlg.ChosenGroupIndex() != dlg.InitialGroupIndex());
}
