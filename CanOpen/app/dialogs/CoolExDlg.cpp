/*
 * Edits three style words (toolbar size, toolbar style, control bar style) through a dialog whose
 * radio buttons and check boxes mirror a CoolExLogic object. The constructor copies the caller's
 * words into m_original and seeds the logic with them. Each click hands the control id to the
 * logic, then Show repaints every control's check and enabled state from it, so the widgets never
 * hold state of their own. OK asks the logic for the result and writes it through the caller's
 * pointers, and Cancel writes nothing. RunCoolExDialog collects the words from a set of bars, runs
 * the dialog on them and, on OK, applies the chosen words to every bar.
 */
#include "CoolExDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ModalDialogs.h"

using namespace coollook;

namespace {

// Reads the three words, taking 0 for any null pointer, so the dialog can be built when some words
// are absent.
coollook::StyleWords Words(const DWORD* size, const DWORD* style, const DWORD* bars)
{
    return {size != nullptr ? *size : 0, style != nullptr ? *style : 0, bars != nullptr ? *bars : 0};
}

}  // namespace

CCoolExDlg::CCoolExDlg(DWORD* toolbarSize, DWORD* toolbarStyle, DWORD* controlBarStyle, QWidget* parent)
    : QDialog(parent),
      m_toolbarSize(toolbarSize),
      m_toolbarStyle(toolbarStyle),
      m_controlBarStyle(controlBarStyle),
      m_original(Words(toolbarSize, toolbarStyle, controlBarStyle)),
      m_logic(m_original)
{
    setWindowTitle(QStringLiteral("Extended Cool Look Styles"));
    setObjectName(QStringLiteral("CCoolExDlg"));

    // Makes a radio button named "c<id>" and registers it under its id. A click lets the logic
    // react to the id, then Show refreshes all controls, since one choice may change the checks or
    // enables of others.
    auto radio = [this](int id, const char* text) {
        auto* button = new QRadioButton(QString::fromLatin1(text));
        button->setObjectName(QStringLiteral("c%1").arg(id));
        m_controls[id] = button;
        connect(button, &QRadioButton::clicked, this, [this, id] {
            m_logic.OnControl(id);
            Show();
        });
        return button;
    };
    // Unlike radio, the click first records the box's new checked state in the logic before
    // OnControl runs, so the logic reacts to the value the user just set.
    auto check = [this](int id, const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text));
        box->setObjectName(QStringLiteral("c%1").arg(id));
        m_controls[id] = box;
        connect(box, &QCheckBox::clicked, this, [this, id, box] {
            m_logic.SetChecked(id, box->isChecked());
            m_logic.OnControl(id);
            Show();
        });
        return box;
    };

    auto* toolbars = new QGroupBox(QStringLiteral("Toolbars"));
    auto* toolbarLayout = new QVBoxLayout(toolbars);
    toolbarLayout->addWidget(radio(IDC_TB_COOL_LOOK, "Cool Look"));
    toolbarLayout->addWidget(radio(IDC_TB_TRADITIONAL, "Traditional"));
    toolbarLayout->addWidget(check(IDC_TB_COOL_BORDERS, "Cool Borders"));
    toolbarLayout->addWidget(check(IDC_TB_GRIPPER, "Gripper"));
    toolbarLayout->addWidget(check(IDC_TB_GRIPPER_CLOSE, "Gripper Close Button"));

    auto* bars = new QGroupBox(QStringLiteral("Control Bars"));
    auto* barLayout = new QVBoxLayout(bars);
    barLayout->addWidget(radio(IDC_CB_COOL_LOOK, "Cool Look"));
    barLayout->addWidget(radio(IDC_CB_TRADITIONAL, "Traditional"));
    barLayout->addWidget(check(IDC_CB_COOL_BORDERS, "Cool Borders"));
    barLayout->addWidget(check(IDC_CB_GRIPPER, "Gripper"));
    barLayout->addWidget(check(IDC_CB_GRIPPER_CLOSE, "Gripper Close Button"));
    barLayout->addWidget(check(IDC_CB_GRIPPER_EXPAND, "Gripper Expand Button"));

    // Each group's radio buttons exclude each other only within the group.
    auto* toolbarButtons = new QButtonGroup(this);
    toolbarButtons->addButton(m_controls[IDC_TB_COOL_LOOK]);
    toolbarButtons->addButton(m_controls[IDC_TB_TRADITIONAL]);
    auto* barButtons = new QButtonGroup(this);
    barButtons->addButton(m_controls[IDC_CB_COOL_LOOK]);
    barButtons->addButton(m_controls[IDC_CB_TRADITIONAL]);

    auto* note = new QLabel(QStringLiteral("Notes: Cool Borders currently implemented only on Toolbars, but style bit "
                                           "will serve as a placeholder for future development in SECControlBar."));
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CCoolExDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCoolExDlg::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(toolbars, 0, 0);
    grid->addWidget(bars, 0, 1, 2, 1);
    grid->addWidget(check(IDC_FIXED_SIZE, "Fixed Toolbar Size"), 1, 0, Qt::AlignTop);
    grid->addWidget(note, 2, 0, 1, 2);
    grid->addWidget(buttons, 3, 0, 1, 2);
    // Show must come after every control, including the fixed-size box added just above, is
    // registered, because it looks each id up with operator[] and uses the button directly.
    Show();
}

// Uses find rather than operator[], so an unknown id gives null without adding an entry to
// m_controls.
QAbstractButton* CCoolExDlg::Control(int id) const
{
    const auto it = m_controls.find(id);
    return it != m_controls.end() ? it->second : nullptr;
}

void CCoolExDlg::Show()
{
    // Each radio pair is driven by one boolean, so exactly one of the two is checked. setChecked
    // does not emit clicked, so repainting does not re-enter the click handlers.
    m_controls[IDC_TB_COOL_LOOK]->setChecked(m_logic.ToolbarsCool());
    m_controls[IDC_TB_TRADITIONAL]->setChecked(!m_logic.ToolbarsCool());
    m_controls[IDC_CB_COOL_LOOK]->setChecked(m_logic.ControlBarsCool());
    m_controls[IDC_CB_TRADITIONAL]->setChecked(!m_logic.ControlBarsCool());
    for (int id : {IDC_TB_COOL_BORDERS, IDC_TB_GRIPPER, IDC_TB_GRIPPER_CLOSE, IDC_CB_COOL_BORDERS, IDC_CB_GRIPPER,
                   IDC_CB_GRIPPER_CLOSE, IDC_CB_GRIPPER_EXPAND, IDC_FIXED_SIZE}) {
        m_controls[id]->setChecked(m_logic.IsChecked(id));
        m_controls[id]->setEnabled(m_logic.IsEnabled(id));
    }
}

void CCoolExDlg::accept()
{
    // The logic builds the result from m_original, the words as they stood when the dialog opened.
    // Null targets are skipped, matching how Words read them.
    const StyleWords words = m_logic.Result(m_original);
    if (m_toolbarSize != nullptr) *m_toolbarSize = words.toolbarSize;
    if (m_toolbarStyle != nullptr) *m_toolbarStyle = words.toolbarStyle;
    if (m_controlBarStyle != nullptr) *m_controlBarStyle = words.controlBarStyle;
    QDialog::accept();
}

// Copies each bar's style so CollectStyles can merge them into one set of words. The dialog writes
// straight into outcome.words, so after OK the outcome already holds the choice.
CoolExOutcome RunCoolExDialog(std::vector<BarStyle*>& bars, QWidget* parent)
{
    std::vector<BarStyle> styles;
    for (const BarStyle* bar : bars) styles.push_back(*bar);
    CoolExOutcome outcome;
    outcome.words = CollectStyles(styles);
    CCoolExDlg dlg(&outcome.words.toolbarSize, &outcome.words.toolbarStyle, &outcome.words.controlBarStyle, parent);
    // Cancel returns the collected words with accepted still false, and no bar is touched.
    if (RunModal(dlg) != QDialog::Accepted) return outcome;
    outcome.accepted = true;
    // Every bar gets the same accepted words, whatever its own style was before.
    for (BarStyle* bar : bars) ApplyToBar(*bar, outcome.words);
    return outcome;
}
