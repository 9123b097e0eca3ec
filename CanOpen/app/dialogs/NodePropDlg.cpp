/*
 * Builds the "Node Properties" dialog for one device: name, node-id choice, EDS file and picture,
 * with the EDS facts listed below them. The constructor takes its starting values either from a
 * record passed in from the device browser or from the device itself. It then builds the widgets
 * and calls InitControls, which fills the node-id combo and shows the current file. Choosing
 * another EDS through the field's browse button runs BrowseForEds, which refills the facts,
 * proposes a name and re-evaluates OK. On OK the values are gathered into NodePropsValues and
 * handed to CommitNodeProperties. Only a successful commit closes the dialog;
 * RunNodePropertiesDialog then announces an EDS replacement for existing nodes.
 */
#include "NodePropDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AppExportPorts.h"
#include "AppResources.h"
#include "DialogHeader.h"
#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanOpen4App.h"
#include "CanTypes.h"
#include "DeviceTypeDlg.h"
#include "DisplayText.h"
#include "FileDialogPort.h"
#include "LogView.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "ModalDialogs.h"
#include "NodeProps.h"
#include "OutputControlBar.h"
#include "StringTable.h"

namespace {

// Resource ids for the header icon and the load-failure message, plus the control ids used by the
// binder.
constexpr UINT IDI_NODE_DIALOG = 202;
constexpr UINT IDS_EDS_LOAD_FAILED = 6286;
constexpr int IDC_NAME = 1042;
constexpr int IDC_NODE_ID = 1052;
constexpr int IDC_COMMENT = 1046;

// Shows the wait cursor for the life of the object.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { End(); }
    // End lets the caller restore the cursor early. m_on makes sure the override is restored only
    // once, because the destructor calls End again.
    void End()
    {
        if (m_on) QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

}  // namespace

// ---- EDS field ----------------------------------------------------------------

CDeviceTypeBrowser::CDeviceTypeBrowser(QWidget* parent) : QLineEdit(parent)
{
    // Read-only, so the path changes only through the browse button.
    setReadOnly(true);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, &CDeviceTypeBrowser::Browse);
    // The right margin keeps the text clear of the button that PlaceBrowseButton puts at the
    // field's right end.
    setTextMargins(0, 0, 24, 0);
}

void CDeviceTypeBrowser::Browse()
{
    std::string fileName;
    bool chosen = false;
    // The signal passes pointers to these locals. The slot connected in the dialog runs within the
    // same thread, so it fills them before emit returns. The field's text changes only when chosen
    // was set.
    emit BrowseEds(&fileName, &chosen);
    if (chosen) setText(FromFilePath(fileName));
}

namespace {

// A read-only field with a browse button at its right end.
template <class Field>
void PlaceBrowseButton(Field* field, QToolButton* button)
{
    // For a size-hint height of 24 the button is 22 wide and 20 high, placed 2 pixels inside the
    // field's top and right edges.
    const int h = field->sizeHint().height() - 4;
    button->setFixedSize(h + 2, h);
    button->move(field->width() - button->width() - 2, 2);
}

class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QLineEdit* field, QToolButton* button) : QObject(field), m_field(field), m_button(button)
    {
        // Parented to the field, so the watcher is destroyed with it. The filter returns false, so
        // the field still receives its resize and show events.
        field->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The button is placed again on every resize and on show, because the field's width is
        // final only after layout.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) PlaceBrowseButton(m_field, m_button);
        return false;
    }

private:
    QLineEdit* m_field;
    QToolButton* m_button;
};

}  // namespace

// ---- dialog -------------------------------------------------------------------

CNodePropDlg::CNodePropDlg(CCanDevice* device, CCanOpen3Model* model, const __eds_info__* deviceFile,
                           QWidget* parent)
    : QDialog(parent), m_device(device), m_model(model)
{
    setObjectName(QStringLiteral("CNodePropDlg"));
    setWindowTitle(QStringLiteral("Node Properties"));

    // A record from the device browser is kept only when there is a model. Setting the node id to
    // 0 makes InitControls take the branch that shows m_deviceFile, and m_name then comes from
    // FillFacts' proposal.
    if (deviceFile != nullptr) {
        // Placed from the device browser: everything comes from the file.
        if (m_model != nullptr) {
            m_deviceFile = *deviceFile;
            if (m_device != nullptr) m_device->SetNodeId(0);
        }
    } else if (m_device != nullptr) {
        // A name the user gave the node earlier is kept; a node without one
        // starts with its product name.
        m_name = m_device->GetName().empty() ? m_device->GetProductName() : m_device->GetName();
        m_dialogText1 = m_device->GetDialogText1();
        m_dialogText2 = m_device->GetDialogText2();
    }

    QHBoxLayout* head = MakeDialogHeader(
        IDI_NODE_DIALOG,
        QStringLiteral("Here you can select appropriate EDS and image files for your device.\nNote: you will not be able to "
                       "create the new node without EDS file selected."));

    m_nameEdit = new QLineEdit;
    m_nameEdit->setObjectName(QStringLiteral("name"));
    m_nodeIds = new QComboBox;
    m_nodeIds->setObjectName(QStringLiteral("nodeId"));
    m_edsField = new CDeviceTypeBrowser;
    m_edsField->setObjectName(QStringLiteral("edsFile"));
    // The watchers are parented to their fields, so the fields own them.
    new ResizeWatcher(m_edsField, m_edsField->BrowseButton());
    m_pictureField = new QLineEdit;
    m_pictureField->setObjectName(QStringLiteral("picture"));
    m_pictureField->setReadOnly(true);
    auto* pictureButton = new QToolButton(m_pictureField);
    pictureButton->setText(QStringLiteral("..."));
    pictureButton->setFocusPolicy(Qt::NoFocus);
    m_pictureField->setTextMargins(0, 0, 24, 0);
    new ResizeWatcher(m_pictureField, pictureButton);
    connect(pictureButton, &QToolButton::clicked, this, &CNodePropDlg::BrowsePicture);
    // BrowseForEds returns whether a file was chosen and sets fileName to the file part only.
    connect(m_edsField, &CDeviceTypeBrowser::BrowseEds, this, [this](std::string* fileName, bool* chosen) {
        *chosen = BrowseForEds(*fileName);
    });

    auto* deviceBox = new QGroupBox(QStringLiteral("&Device:"));
    auto* grid = new QGridLayout(deviceBox);
    // Each label is made the buddy of its field, so the label's mnemonic moves focus to the field.
    const std::pair<const char*, QWidget*> rows[] = {
        {"&Name:", m_nameEdit}, {"Node &ID:", m_nodeIds}, {"&Type:", m_edsField}, {"&Picture:", m_pictureField}};
    int row = 0;
    for (const auto& [text, field] : rows) {
        auto* label = new QLabel(QString::fromLatin1(text));
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }

    m_infoList = new QTreeWidget;
    m_infoList->setObjectName(QStringLiteral("edsInfo"));
    m_infoList->setColumnCount(2);
    m_infoList->setHeaderLabels({QString(), QString()});
    m_infoList->setHeaderHidden(true);
    m_infoList->setRootIsDecorated(false);
    m_infoList->setAllColumnsShowFocus(true);
    m_infoList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_infoList->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid palette(mid); }"));
    m_infoList->setColumnWidth(0, 100);
    m_infoList->header()->setStretchLastSection(true);
    m_commentEdit = new QPlainTextEdit;
    m_commentEdit->setObjectName(QStringLiteral("comment"));
    m_commentEdit->setReadOnly(true);
    m_commentEdit->setMaximumHeight(70);
    auto* infoBox = new QGroupBox(QStringLiteral("EDS Info:"));
    auto* infoLayout = new QVBoxLayout(infoBox);
    infoLayout->addWidget(m_infoList, 1);
    infoLayout->addWidget(m_commentEdit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("&OK"));
    // OK starts disabled; UpdateOk is the only place that enables it.
    m_ok->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CNodePropDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNodePropDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(deviceBox);
    layout->addWidget(infoBox, 1);
    layout->addWidget(buttons);
    resize(520, 520);

    // The read-only comment edit is bound too, so the flattened EDS comment in m_comment is shown
    // and read back.
    m_binder.Bind(IDC_NAME, m_nameEdit);
    m_binder.Bind(IDC_NODE_ID, m_nodeIds);
    m_binder.Bind(IDC_COMMENT, m_commentEdit);
    // Runs after the Bind calls, because the exchanges in InitControls need the bound controls.
    InitControls();
}

void CNodePropDlg::DoDataExchange(CDataExchange& dx)
{
    dx.Text(IDC_NAME, m_name);
    dx.MaxChars(m_name, static_cast<int>(kMaxNodeNameChars));
    // m_nodeIdIndex is an index into the node-id combo; -1 selects nothing.
    dx.CBIndex(IDC_NODE_ID, m_nodeIdIndex);
    dx.Text(IDC_COMMENT, m_comment);
}

void CNodePropDlg::InitControls()
{
    // Without a device only the plain values are loaded. The combo stays empty and UpdateOk never
    // enables OK.
    if (m_device == nullptr) {
        m_binder.Exchange(false, [this](CDataExchange& dx) { DoDataExchange(dx); });
        return;
    }
    const NodeIdChoice ids = NodeIdItems(*m_device, m_model);
    for (const std::string& text : ids.texts) m_nodeIds->addItem(QString::fromStdString(text));
    m_nodeIdIndex = ids.selected;

    m_pictureField->setText(FromFilePath(m_device->GetPictureFile()));
    m_edsField->setText(FromFilePath(m_device->GetEdsPath()));
    // FillFacts, called through ShowDeviceFile, overwrites m_name with a proposal. The starting
    // name is therefore saved and put back only when the device has a name of its own; a device
    // without one keeps the proposal.
    if (m_device->GetNodeId() >= 1) {
        const std::string ownName = m_name;
        m_deviceFile = m_device->GetEdsInfo();
        ShowDeviceFile(m_deviceFile);
        if (!m_device->GetName().empty()) {
            m_name = ownName;
            // A second loading exchange is needed because FillFacts has already pushed the
            // proposed name into the edit.
            m_binder.Exchange(false, [this](CDataExchange& dx) { DoDataExchange(dx); });
            m_nameEdit->selectAll();
        }
    } else if (!m_deviceFile.edsPath.empty()) {
        ShowDeviceFile(m_deviceFile);
    } else {
        // A device with no node id and no record: the plain values are loaded and OK stays
        // disabled until an EDS is chosen.
        m_binder.Exchange(false, [this](CDataExchange& dx) { DoDataExchange(dx); });
    }
}

void CNodePropDlg::FillFacts(const __eds_info__& record)
{
    m_infoList->clear();
    for (const auto& [label, value] : EdsInfoRows(record)) {
        auto* item = new QTreeWidgetItem(m_infoList);
        item->setText(0, ToDisplayText(label));
        item->setText(1, ToDisplayText(value));
    }
    // Each shown record replaces the comment and the name and resets the node-id choice to the
    // first item, or -1 when the combo is empty.
    m_comment = FlattenComment(record.comment);
    m_name = ProposeNodeName(record.productName, record.edsPath);
    m_nodeIdIndex = m_nodeIds->count() > 0 ? 0 : -1;
    m_binder.Exchange(false, [this](CDataExchange& dx) { DoDataExchange(dx); });
    // Focus and selection let typing replace the proposed name at once.
    m_nameEdit->setFocus();
    m_nameEdit->selectAll();
}

void CNodePropDlg::ShowDeviceFile(const __eds_info__& record)
{
    // m_selectedEdsPath is the path that accept commits when it is not empty.
    m_selectedEdsPath = record.edsPath;
    m_pictureField->setText(FromFilePath(record.bitmapPath));
    m_edsField->setText(FromFilePath(m_selectedEdsPath));
    FillFacts(record);
    // Passing true still leaves OK disabled without a device or without node-id items.
    UpdateOk(true);
}

void CNodePropDlg::UpdateOk(bool edsChosen)
{
    // Without a node id to give (no project, or all 127 taken) the node
    // cannot be made.
    m_ok->setEnabled(edsChosen && m_device != nullptr && m_nodeIds->count() > 0);
}

bool CNodePropDlg::BrowseForEds(std::string& fileName)
{
    // The EDS browser starts from the device's current EDS path, or from an empty path without a
    // device.
    CDeviceTypeDlg browser(m_device != nullptr ? m_device->GetEdsPath() : std::string(), this);
    // An accepted browser with an empty edsPath counts as no choice.
    if (RunModal(browser) == QDialog::Accepted && !browser.GetResult().edsPath.empty()) {
        const __eds_info__& record = browser.GetResult();
        m_selectedEdsPath = record.edsPath;
        std::string folder;
        // Only the file part goes back to the field, while m_selectedEdsPath keeps the full path.
        SplitFolderFile(record.edsPath, folder, fileName);
        m_pictureField->setText(FromFilePath(record.bitmapPath));
        FillFacts(record);
        // OK depends on whether the chosen name passes IsEdsFileName.
        UpdateOk(IsEdsFileName(fileName));
        return true;
    }
    // With no choice, OK is judged again from the path already in the field.
    UpdateOk(IsEdsFileName(ToFilePath(m_edsField->text())));
    return false;
}

void CNodePropDlg::BrowsePicture()
{
    // The filter is written in pipe-separated form and passed through DialogFilter before the
    // file-dialog port receives it.
    const QString filter = QString::fromStdString(AppExportPorts::DialogFilter("Bitmap files (*.bmp)|*.bmp||"));
    const QString chosen = GetFileDialogPort().GetOpenFileNameAt(this, QString(), m_pictureField->text(), filter,
                                                                 QStringLiteral("bmp"));
    // An empty result means the user cancelled, and the field keeps its text.
    if (!chosen.isEmpty()) m_pictureField->setText(chosen);
}

void CNodePropDlg::ShowLog()
{
    // Returns quietly when the application, the main frame or its output bar is missing.
    CCanOpen4App* app = CCanOpen4App::Instance();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (frame == nullptr || frame->GetOutputBar() == nullptr) return;
    frame->GetOutputBar()->show();
    frame->GetOutputBar()->SelectPage(OutputControlBar::kLogPage);
}

void CNodePropDlg::accept()
{
    if (!m_binder.Exchange(true, [this](CDataExchange& dx) { DoDataExchange(dx); })) return;
    // Without a device the dialog closes and nothing is committed.
    if (m_device == nullptr) {
        QDialog::accept();
        return;
    }
    NodePropsValues values;
    values.name = m_name;
    // The node id is passed as the combo's current text, not as an index.
    values.idText = ToFilePath(m_nodeIds->currentText());
    values.picture = FromDisplayText(m_pictureField->text(), m_device->GetPictureFile());
    values.dialogText1 = m_dialogText1;
    values.dialogText2 = m_dialogText2;
    // When no EDS was shown or chosen, the device keeps its current EDS path.
    values.edsPath = m_selectedEdsPath.empty() ? m_device->GetEdsPath() : m_selectedEdsPath;

    // The wait cursor covers only the commit. It is ended before any message box, so the box does
    // not show a busy cursor.
    WaitCursor wait;
    const NodeCommitOutcome outcome = CommitNodeProperties(*m_device, values);
    wait.End();
    // Only Ok closes the dialog. EdsRejected shows the failure message and the log page, Unhandled
    // adds a log entry, and NoNodeId shows nothing; all three disable OK. Declined returns with OK
    // unchanged.
    switch (outcome.result) {
    case NodeCommitResult::Ok:
        m_edsReplaced = outcome.edsReplaced;
        QDialog::accept();
        return;
    case NodeCommitResult::EdsRejected:
        AfxMessageBox(LoadStringById(IDS_EDS_LOAD_FAILED), MB_OK);
        ShowLog();
        break;
    case NodeCommitResult::Unhandled:
        GetLogView().AddEntry("Unhandled exeption catched. Device will not be loaded.", values.edsPath, 0);
        break;
    case NodeCommitResult::NoNodeId:
        break;
    case NodeCommitResult::Declined:
        // Nothing changed; the user may still choose another file or cancel.
        return;
    }
    // OK stays disabled until UpdateOk enables it again, for example after another EDS is chosen.
    m_ok->setEnabled(false);
}

bool RunNodePropertiesDialog(CCanDevice& device, CCanOpen3Model& model, bool newNode, const __eds_info__* deviceFile)
{
    CNodePropDlg dlg(&device, &model, deviceFile, QApplication::activeWindow());
    if (RunModal(dlg) != QDialog::Accepted) return false;
    // Only an existing node whose EDS was replaced, and which belongs to a model, is announced. A
    // new node is not.
    if (!newNode && dlg.EdsReplaced() && device.GetParentModel() != nullptr) AnnounceDeviceReplaced(device);
    return true;
}
