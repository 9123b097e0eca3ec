/*
 * Builds the module parameter dialog with fixed pixel positions derived from dialog units, fills
 * its grid from a ModuleParamEditor built over the module, and routes OK through that editor. The
 * constructor lays out the widgets and then calls OnInitDialog, which sizes the grid and places a
 * name item and either a combo box or an editable value item in each defined row. showEvent splits
 * the grid width between the two columns. On OK, CellTexts gathers one text per editor row and
 * Apply checks and writes them; a refusal shows the message and keeps the dialog open.
 */
#include "ModulePropDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>

#include "FileText.h"
#include "MessageBox.h"
#include "Model.h"
#include "PropGridWnd.h"

namespace {

// Dialog units of the 8-point dialog font: 4 x 8 units per character cell of
// 6 x 13 pixels.
QRect Dlu(int x, int y, int w, int h)
{
    // Example: x = 3 gives 3 * 6 / 4 = 4 pixels and y = 37 gives 37 * 13 / 8 = 60 pixels, since
    // integer division truncates.
    auto px = [](int v) { return v * 6 / 4; };
    auto py = [](int v) { return v * 13 / 8; };
    return QRect(px(x), py(y), px(w), py(h));
}

// The dialog's icon: a module with its connector pins.
QPixmap ModuleIcon(const QSize& size)
{
    // Filled transparent so only the drawn body, pins and panels show; every shape scales with the
    // requested size.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    painter.setPen(QPen(QColor(40, 60, 90), 1.2));
    painter.setBrush(QColor(120, 160, 210));
    painter.drawRoundedRect(QRectF(w * 0.15, h * 0.12, w * 0.7, h * 0.76), 3, 3);
    painter.setBrush(QColor(230, 200, 90));
    for (int i = 0; i < 4; ++i) {
        const qreal y = h * (0.2 + i * 0.17);
        painter.drawRect(QRectF(w * 0.03, y, w * 0.12, h * 0.08));
        painter.drawRect(QRectF(w * 0.85, y, w * 0.12, h * 0.08));
    }
    painter.setBrush(QColor(240, 245, 250));
    painter.drawRect(QRectF(w * 0.3, h * 0.3, w * 0.4, h * 0.12));
    painter.drawRect(QRectF(w * 0.3, h * 0.55, w * 0.4, h * 0.12));
    return pixmap;
}

constexpr int kValueColumn = 1;

}  // namespace

CModulePropDlg::CModulePropDlg(CModel* model, CModule* module, QWidget* parent)
    : QDialog(parent), model(model), module(module), editor(*module)
{
    setWindowTitle(QStringLiteral("Module configuration"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    // Works out to 444 x 289 pixels: 296 * 6 / 4 and 178 * 13 / 8, truncated.
    setFixedSize(Dlu(0, 0, 296, 178).size());

    auto* icon = new QLabel(this);
    icon->setGeometry(Dlu(3, 3, 21, 20));
    // The pixmap is drawn at the label's current size, so setGeometry has to come first.
    icon->setPixmap(ModuleIcon(icon->size()));
    icon->setObjectName(QStringLiteral("1003"));

    auto* note = new QLabel(this);  // stays empty
    note->setGeometry(Dlu(28, 3, 265, 26));

    auto* topLine = new QFrame(this);
    topLine->setFrameShape(QFrame::HLine);
    topLine->setFrameShadow(QFrame::Sunken);
    topLine->setGeometry(Dlu(3, 33, 290, 1).adjusted(0, 0, 0, 1));

    grid = new CPropGridWnd(this);
    grid->setObjectName(QStringLiteral("1007"));
    grid->setGeometry(Dlu(3, 37, 290, 116));
    grid->setFrameShape(QFrame::StyledPanel);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* bottomLine = new QFrame(this);
    bottomLine->setFrameShape(QFrame::HLine);
    bottomLine->setFrameShadow(QFrame::Sunken);
    bottomLine->setGeometry(Dlu(3, 157, 290, 1).adjusted(0, 0, 0, 1));

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    cancel->setGeometry(Dlu(189, 161, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setGeometry(Dlu(243, 161, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Runs last because OnInitDialog fills the grid, which must already exist.
    OnInitDialog();
}

void CModulePropDlg::OnInitDialog()
{
    rowCount = editor.GetRowCount();
    // With n table entries, editor rows for references 2 ... n land on grid rows 0 ... n - 2, so
    // grid row n - 1 gets no items.
    grid->setRowCount(rowCount);
    grid->setColumnCount(2);
    grid->verticalHeader()->hide();
    grid->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value")});
    // Replaces the constructor's fixed title with the module name, decoded like every other file
    // text.
    setWindowTitle(FromFileText(module->GetName()));

    const auto& rows = editor.GetRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ModuleParamRow& row = rows[i];
        const int r = row.ref - 2;  // grid row k - 1, counted from 0
        if (!row.defined) {
            // A reference without a definition has nothing to show or edit.
            for (int c = 0; c < 2; ++c) {
                auto* item = new QTableWidgetItem;
                // Enabled only, neither selectable nor editable, so the user cannot type into
                // these cells.
                item->setFlags(Qt::ItemIsEnabled);
                grid->setItem(r, c, item);
            }
            continue;
        }
        grid->setItem(r, 0, new QTableWidgetItem(FromFileText(row.name)));
        if (row.hasList) {
            auto* combo = new QComboBox;
            for (const std::string& choice : row.choices) combo->addItem(FromFileText(choice));
            // selected is -1 when the list has no texts, which leaves the combo box with no
            // current item.
            combo->setCurrentIndex(row.selected);
            grid->setCellWidget(r, kValueColumn, combo);
        } else {
            // FormatValue produces only digits and a minus sign, so reading it as Latin-1 loses
            // nothing; the item keeps its default flags and stays editable.
            grid->setItem(r, kValueColumn, new QTableWidgetItem(QString::fromLatin1(row.text.c_str())));
        }
    }
}

void CModulePropDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Both columns share the grid's client width.
    const int client = grid->width() - 2 * grid->frameWidth() - grid->verticalScrollBar()->sizeHint().width();
    const int width = client / 2 - 2;
    grid->setColumnWidth(0, width);
    grid->setColumnWidth(1, width);
}

std::vector<std::string> CModulePropDlg::CellTexts() const
{
    std::vector<std::string> texts;
    for (const ModuleParamRow& row : editor.GetRows()) {
        const int r = row.ref - 2;
        std::string text;
        if (row.hasList) {
            // Maps the combo box's index back to the editor's undecoded choice, so Apply compares
            // file bytes with file bytes rather than the decoded display text.
            const auto* combo = qobject_cast<const QComboBox*>(grid->cellWidget(r, kValueColumn));
            const int chosen = combo ? combo->currentIndex() : -1;
            if (chosen >= 0 && chosen < static_cast<int>(row.choices.size()))
                text = row.choices[static_cast<std::size_t>(chosen)];
        } else if (const QTableWidgetItem* item = grid->item(r, kValueColumn)) {
            // Typed cells go back as the UTF-8 bytes of what the user typed.
            text = item->text().toStdString();
        }
        // An empty text is pushed for a missing widget or item, so the result stays aligned with
        // GetRows by index.
        texts.push_back(std::move(text));
    }
    return texts;
}

void CModulePropDlg::accept()
{
    std::string message;
    // Apply changes nothing when it refuses, so returning without QDialog::accept keeps the dialog
    // open for another try.
    if (!editor.Apply(CellTexts(), message)) {
        AfxMessageBox(message, MB_OK);
        return;
    }
    QDialog::accept();
}
