/*
 * Shows a device's process image as two lists, outputs on the left and inputs on the right, and
 * can save it as text. The image is rebuilt on a device-selected notification and on
 * WM_SHOW_DEVICE. CProcView only wraps the page in a resizable scroll area and checks the device
 * first. The built image is kept in m_image, so saving writes exactly what the lists show.
 */
#include "ProcView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "CanDevice.h"
#include "CanOpen4App.h"
#include "DisplayText.h"
#include "FileDialogPort.h"
#include "MessageBox.h"
#include "QSNotifyMngr.h"
#include "StringTable.h"

namespace {

// Headings come from the string table by id. Widths and alignments go only to the header; Fill
// aligns the cells.
QTreeWidget* MakeList(QWidget* parent, int id)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("ctl%1").arg(id));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformRowHeights(true);
    const struct {
        UINT heading;
        int width;
        Qt::Alignment align;
    } columns[] = {{6424, 55, Qt::AlignRight}, {6425, 75, Qt::AlignLeft}, {6426, 30, Qt::AlignLeft},
                   {6427, 150, Qt::AlignLeft}, {6428, 50, Qt::AlignLeft}, {6429, 70, Qt::AlignLeft},
                   {6430, 60, Qt::AlignLeft}};
    QStringList headings;
    for (const auto& c : columns) headings << QString::fromStdString(LoadStringById(c.heading));
    list->setHeaderLabels(headings);
    // The 7 matches the number of entries in columns; both must change together.
    for (int i = 0; i < 7; ++i) {
        list->setColumnWidth(i, columns[i].width);
        list->headerItem()->setTextAlignment(i, columns[i].align | Qt::AlignVCenter);
    }
    return list;
}

void Fill(QTreeWidget* list, const std::vector<ProcessImageRow>& rows)
{
    // Updates are off while the list is cleared and refilled, so the list repaints once instead of
    // once per item.
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const ProcessImageRow& r : rows) {
        auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(r.addr), QString::fromStdString(r.index),
                                                     QString::fromStdString(r.nodeIds), ToDisplayText(r.name),
                                                     QString::fromStdString(r.type), QString::fromStdString(r.pdoNum),
                                                     QString::fromStdString(r.cobId)});
        // Only the address column is right-aligned, matching the first header column.
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

}  // namespace

CProcessPictureDlg::CProcessPictureDlg(QWidget* parent, QSNotifyMngr* notify) : QWidget(parent)
{
    // Outputs are created first and added first to the row layout, which puts them on the left.
    m_outputs = MakeList(this, 1002);
    m_inputs = MakeList(this, 1001);
    auto* save = new QPushButton(QStringLiteral("&Save to file"), this);
    save->setObjectName(QStringLiteral("ctl1177"));
    connect(save, &QPushButton::clicked, this, &CProcessPictureDlg::OnSaveToFile);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_outputs);
    lists->addWidget(m_inputs);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    // Without a given manager the application's is used when one exists. If neither exists,
    // m_notify stays null, nothing is subscribed and the destructor skips Unsubscribe.
    if (notify == nullptr)
        if (CCanOpen4App* app = CCanOpen4App::Instance()) notify = &app->GetNotifyMngr();
    m_notify = notify;
    if (m_notify) m_notify->Subscribe(NOTIFY_DEVICE_SELECTED, this);
}

CProcessPictureDlg::~CProcessPictureDlg()
{
    if (m_notify) m_notify->Unsubscribe(this);
}

int CProcessPictureDlg::OnNotify(int id, CObject* object)
{
    // dynamic_cast gives null when object is not a CCanDevice, and a null device builds empty
    // lists.
    if (id == NOTIFY_DEVICE_SELECTED) BuildProcessImage(dynamic_cast<CCanDevice*>(object));
    return 0;
}

void CProcessPictureDlg::BuildProcessImage(const CCanDevice* device)
{
    // The image is stored before filling so a later save writes the same rows as shown.
    m_image = ::BuildProcessImage(device);
    Fill(m_outputs, m_image.outputs);
    Fill(m_inputs, m_image.inputs);
}

void CProcessPictureDlg::OnSaveToFile()
{
    // The dialog adds ".txt" itself, so a name typed without it is checked
    // for an existing file under the name that is written.
    const QString path = GetFileDialogPort().GetSaveFileNameAt(
        this, QStringLiteral("Save As"), QString(), QStringLiteral("Text files (*.txt);;All files (*.*)"),
        QStringLiteral("txt"));
    if (path.isEmpty()) return;
    const std::string text = ProcessImageText(m_image);
    // Written whole or not at all: a failed write leaves no half file.
    QSaveFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) &&
                    file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
                    file.commit();
    // One message covers a failed open, a short write and a failed commit.
    if (!ok) AfxMessageBox("Can't open/create file " + ToFilePath(path), MB_ICONHAND | MB_OK);
}

CProcView::CProcView(QWidget* parent, QSNotifyMngr* notify) : QScrollArea(parent)
{
    // The page is created without a parent; setWidget hands it to the scroll area, which then owns
    // it.
    m_dialog = new CProcessPictureDlg(nullptr, notify);
    setWidget(m_dialog);
    setWidgetResizable(true);
}

std::intptr_t CProcView::OnAppMessage(AppMessage msg, std::uintptr_t, std::intptr_t lParam)
{
    if (msg != WM_SHOW_DEVICE) return 0;
    auto* device = reinterpret_cast<CCanDevice*>(lParam);
    // Only a device of an open project is taken; anything else counts as none.
    if (device != nullptr)
        if (CCanOpen4App* app = CCanOpen4App::Instance(); app && app->FindDocumentHolding(device) == nullptr)
            device = nullptr;
    m_dialog->BuildProcessImage(device);
    return 0;
}
