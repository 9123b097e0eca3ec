/*
 * Shows CLogView's records as rows in a tree. The log's worker thread reaches this window through
 * UiLogDispatcher, which queues a task onto the UI thread and blocks the worker until the task is
 * done or the dispatcher is closed. Construction attaches this window as sink, hands over the
 * dispatcher and starts the worker; destruction closes the dispatcher, stops the worker and
 * detaches. Column widths are kept in QSettings. The file column shows each row's path shortened
 * in the middle, looked up again by the file id stored in the row.
 */
#include "LogWindow.h"

#include <QHeaderView>
#include <QSettings>

#include "CanOpen4App.h"
#include "CanOpen4Doc.h"
#include "CommandIds.h"
#include "DisplayText.h"
#include "StringTable.h"

namespace {

constexpr UINT kCaptionIds[LogWindow::kColumnCount] = {132, 134, 137, 140};
constexpr int kFileColumn = 1;
constexpr int kMessageColumn = 2;
// Each row keeps its file id in the user role of column 0.
constexpr int kFileIdRole = Qt::UserRole;

// One settings key for each column index.
QString WidthKey(int column) { return QStringLiteral("Settings/LogView/column #%1").arg(column); }

}  // namespace

struct UiLogDispatcher::Call {
    bool done = false;
    bool abandoned = false;
};

UiLogDispatcher::UiLogDispatcher(QObject* parent) : QObject(parent) {}

void UiLogDispatcher::RunOnUiThread(const std::function<void()>& task)
{
    // Shared, so the record outlives this call when the queued task runs after the wait has ended.
    auto call = std::make_shared<Call>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Once closed, nothing is queued and the call returns at once.
        if (m_closed) return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, call, task] {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // A task whose caller has already stopped waiting is skipped when it finally runs.
                if (call->abandoned) return;
            }
            task();
            std::lock_guard<std::mutex> lock(m_mutex);
            call->done = true;
            m_cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(m_mutex);
    // Wakes when the task has run or Close was called.
    m_cv.wait(lock, [&] { return call->done || m_closed; });
    // Marked under the lock, so a task that runs later sees it and skips.
    if (!call->done) call->abandoned = true;
}

void UiLogDispatcher::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Wakes every waiting caller so each one marks its call abandoned.
    m_closed = true;
    m_cv.notify_all();
}

LogWindow::LogWindow(QWidget* parent) : QTreeWidget(parent), m_dispatcher(new UiLogDispatcher(this))
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setColumnCount(kColumnCount);
    QStringList captions;
    for (UINT id : kCaptionIds) captions << ToDisplayText(LoadStringById(id));
    setHeaderLabels(captions);
    header()->setStretchLastSection(false);

    QSettings settings(QStringLiteral("TARN"), QStringLiteral("Dorvane"));
    for (int column = 0; column < kColumnCount; ++column) {
        bool ok = false;
        const int width = settings.value(WidthKey(column)).toInt(&ok);
        // A stored width is used only when it reads as an integer above 0; otherwise the column's
        // default applies.
        setColumnWidth(column, ok && width > 0 ? width : kDefaultWidths[column]);
    }
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
        // Resizing the file column shortens the paths of every row again from row 0.
        if (column == kFileColumn) CompactFileColumn(0);
    });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [] {
        // A selection change updates command states, since Clear depends on a selection.
        if (CCanOpen4App* app = CCanOpen4App::Instance()) app->UpdateCommandStates();
    });

    OnCommand(
        cmd::ID_CLEAR_WINDOW, [] { GetLogView().ClearWindow(); },
        [this](CCmdUI& ui) { ui.enabled = !selectedItems().isEmpty(); });

    CLogView& log = GetLogView();
    log.AttachSink(this);
    log.SetDispatcher(m_dispatcher);
    log.StartWorker();
}

LogWindow::~LogWindow()
{
    // Widths are saved before the log is torn down.
    SaveColumnWidths();
    CLogView& log = GetLogView();
    // A worker waiting for this window must not wait for a UI thread that is
    // about to block in StopWorker.
    m_dispatcher->Close();
    log.StopWorker();
    // The dispatcher is taken away only after the worker has stopped.
    log.SetDispatcher(nullptr);
    log.DetachSink(this);
}

void LogWindow::SaveColumnWidths() const
{
    QSettings settings(QStringLiteral("TARN"), QStringLiteral("Dorvane"));
    for (int column = 0; column < kColumnCount; ++column) settings.setValue(WidthKey(column), columnWidth(column));
}

void LogWindow::AddRow(const LogRecord& record, int fileId)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, ToDisplayText(record.line));
    // Empty fields leave their cells empty.
    if (!record.file.empty()) item->setText(1, ToDisplayText(record.file));
    if (!record.message.empty()) item->setText(2, ToDisplayText(record.message));
    if (!record.fourth.empty()) item->setText(3, ToDisplayText(record.fourth));
    // The file id lets CompactFileColumn rebuild the path text later at any width.
    item->setData(0, kFileIdRole, fileId);
    addTopLevelItem(item);
    // A message longer than its column widens the column; the column never
    // narrows by itself, so what the user set stays while messages fit.
    const int wanted = sizeHintForIndex(indexFromItem(item, kMessageColumn)).width();
    if (wanted > columnWidth(kMessageColumn)) setColumnWidth(kMessageColumn, wanted);
    scrollToItem(item);
    // The column width has not changed, so only the new row needs its path
    // shortened; a resize of the column shortens them all again.
    CompactFileColumn(topLevelItemCount() - 1);
}

void LogWindow::ClearRows() { clear(); }

int LogWindow::RowFileId(const QTreeWidgetItem* item)
{
    bool ok = false;
    const int id = item->data(0, kFileIdRole).toInt(&ok);
    // A row without a stored id gives -1.
    return ok ? id : -1;
}

QString LogWindow::CompactPath(const QString& path) const
{
    // Room is the column width minus both focus margins and 8 pixels: 200 wide with margins of 2
    // gives 188; a negative result becomes 0.
    const int room = columnWidth(kFileColumn) - 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 8;
    return fontMetrics().elidedText(path, Qt::ElideMiddle, std::max(room, 0));
}

void LogWindow::CompactFileColumn(int fromRow)
{
    int previousId = -1;
    QString shortened;
    CLogView& log = GetLogView();
    for (int row = std::max(fromRow, 0); row < topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        const int id = RowFileId(item);
        // Rows without a file id keep their text.
        if (id < 0) continue;
        // A path is looked up and shortened only when the id differs from the row above: ids 4, 4,
        // 5 cost two lookups.
        if (id != previousId || shortened.isNull()) {
            shortened = CompactPath(ToDisplayText(log.GetFilePath(id)));
            previousId = id;
        }
        item->setText(kFileColumn, shortened);
    }
}

std::intptr_t LogWindow::OnAppMessage(AppMessage msg, std::uintptr_t, std::intptr_t)
{
    // Returns 1 when the log reports the change as taken, telling it whether project settings are
    // being applied.
    if (msg == WM_LOG_SETTINGS_CHANGED)
        return GetLogView().OnSettingsChanged(CCanOpen4Doc::IsApplyingProjectLogSettings()) ? 1 : 0;
    return 0;
}
