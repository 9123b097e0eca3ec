/*
 * Builds the pages of the project settings sheet and runs that sheet over one document's network.
 * Each page puts its controls in the body under its description and binds them to field ids
 * through its binder. The page's logic object holds the values, checks them and writes them back.
 * OnInitDialog fills the lists, after the logic's Init where the page calls one, and then
 * UpdateData(false) shows the values. Validate takes the values back through UpdateData(true), and
 * OnApply hands them to the logic. Controls the user touches call SetModified so the sheet can
 * enable Apply. Pages registered through AddProjectSettingsPage are made anew on every run, after
 * the five built-in ones.
 */
#include "ProjectSettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "CanOpen4Doc.h"
#include "DisplayText.h"
#include "FileDialogPort.h"
#include "ModalDialogs.h"
#include "QSFaderEngine.h"
#include "StringTable.h"

using namespace projectsettings;

namespace {

constexpr UINT IDS_PROJECT_SETTINGS = 6261;

// A registered further page: the factory that makes it, and whether it may be added only where the
// fader engine reports that windows can be blended.
struct AddedPage {
    SettingsPageFactory factory;
    bool needsLayeredWindows;
};

// A function-local static, so the list exists on first use whichever code registers a page first;
// it lives for the whole program and every run of the sheet reads it.
std::vector<AddedPage>& AddedPages()
{
    static std::vector<AddedPage> pages;
    return pages;
}

// Creates a label whose mnemonic (the & in its text) moves the focus to buddy; the label has no
// parent until a layout takes it.
QLabel* Buddy(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// Creates a combo whose entries can only be picked, not typed, with an object name so it can be
// found by name.
QComboBox* DropDown(const QString& name)
{
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setEditable(false);
    return combo;
}

}  // namespace

// ---------------------------------------------------------------- base

CSettingsPage::CSettingsPage(const QString& caption, const QString& description, QWidget* parent)
    : CPropertyPage(caption, parent)
{
    // Puts the description on top and the page's own controls in m_body; the stretch below keeps
    // both at the top when the sheet is taller than the page.
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(description);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_body = new QWidget;
    layout->addWidget(m_body);
    layout->addStretch(1);
}

// Clears the refused field first, so a successful exchange leaves no field to focus. The lambda
// records the field the exchange reports as failed, and the binder's result is returned.
bool CSettingsPage::UpdateData(bool save)
{
    m_refusedField = -1;
    return m_binder.Exchange(save, [this](CDataExchange& dx) {
        DoDataExchange(dx);
        m_refusedField = dx.FailedField();
    });
}

// OK and Apply reach this through the sheet: save true moves the controls into the logic and runs
// its checks.
bool CSettingsPage::Validate() { return UpdateData(true); }

// A negative value means the last exchange refused no field, so no focus is moved.
void CSettingsPage::FocusRefusedField()
{
    if (m_refusedField >= 0) m_binder.FocusField(m_refusedField);
}

// ---------------------------------------------------------------- Global

CGlobalProperties::CGlobalProperties(CCanOpen3Model* model, QWidget* parent)
    : CSettingsPage(QStringLiteral("Global"),
                    QStringLiteral("This dialog allows to select the master devise and to set some bus's parameters."),
                    parent),
      m_logic(model)
{
    // The combos stay empty here; OnInitDialog fills them when the page is first shown.
    m_master = DropDown(QStringLiteral("master"));
    m_baud = DropDown(QStringLiteral("baudrate"));
    m_language = DropDown(QStringLiteral("language"));
    auto* grid = new QGridLayout(m_body);
    grid->addWidget(Buddy(QStringLiteral("CANopen NMT &Master:"), m_master), 0, 0);
    grid->addWidget(m_master, 0, 1);
    grid->addWidget(Buddy(QStringLiteral("&Baud rate (Kbit/s):"), m_baud), 1, 0);
    grid->addWidget(m_baud, 1, 1);
    grid->addWidget(Buddy(QStringLiteral("&Language:"), m_language), 2, 0);
    grid->addWidget(m_language, 2, 1);
    grid->setColumnStretch(1, 1);
    // Binds each field id to its combo, so the exchange can reach each control by its id.
    Binder().Bind(IDC_MASTER, m_master);
    Binder().Bind(IDC_BAUDRATE, m_baud);
    Binder().Bind(IDC_LANGUAGE, m_language);
    // activated fires only when the user picks an entry, not for setCurrentIndex, so filling and
    // showing the values never marks the page modified.
    for (QComboBox* combo : {m_master, m_baud, m_language})
        connect(combo, &QComboBox::activated, this, [this] { SetModified(); });
}

void CGlobalProperties::OnInitDialog()
{
    // Init loads the logic's lists, and the combos must hold their entries before
    // UpdateData(false) can select the logic's current ones.
    m_logic.Init();
    for (const DeviceItem& item : m_logic.masters) m_master->addItem(ToDisplayText(item.text));
    for (const std::string& text : BaudTexts()) m_baud->addItem(QString::fromStdString(text));
    for (const std::string& text : Languages()) m_language->addItem(QString::fromStdString(text));
    UpdateData(false);
}

// The logic's answer tells the sheet whether the project changed.
bool CGlobalProperties::OnApply() { return m_logic.Apply(); }

// ---------------------------------------------------------------- Sync

CSyncProperties::CSyncProperties(CCanOpen3Model* model, QWidget* parent)
    : CSettingsPage(QStringLiteral("Sync"),
                    QStringLiteral("Here you can check and\\or correct the parameters of master device synchronisation."),
                    parent),
      m_logic(model)
{
    m_global = new QCheckBox(QStringLiteral("&Global"));
    m_global->setObjectName(QStringLiteral("global"));
    m_global->setLayoutDirection(Qt::RightToLeft);  // text on the left
    m_producer = DropDown(QStringLiteral("producer"));
    m_period = new QLineEdit;
    m_period->setObjectName(QStringLiteral("period"));
    m_window = new QLineEdit;
    m_window->setObjectName(QStringLiteral("window"));
    auto* grid = new QGridLayout(m_body);
    grid->addWidget(m_global, 0, 0, 1, 1, Qt::AlignLeft);
    grid->addWidget(Buddy(QStringLiteral("&Producer:"), m_producer), 1, 0);
    grid->addWidget(m_producer, 1, 1, 1, 2);
    grid->addWidget(Buddy(QStringLiteral("&Comm cycle period:"), m_period), 2, 0);
    grid->addWidget(m_period, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("µsec")), 2, 2);
    grid->addWidget(Buddy(QStringLiteral("&Sync window length:"), m_window), 3, 0);
    grid->addWidget(m_window, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("µsec")), 3, 2);
    grid->setColumnStretch(1, 1);
    Binder().Bind(IDC_SYNC_GLOBAL, m_global);
    Binder().Bind(IDC_SYNC_PRODUCER, m_producer);
    Binder().Bind(IDC_SYNC_PERIOD, m_period);
    Binder().Bind(IDC_SYNC_WINDOW, m_window);

    // A whole number typed into an edit stays the page's value when a click
    // fills the times from a producer that has none.
    auto readControls = [this] {
        m_logic.global = m_global->isChecked() ? 1 : 0;
        m_logic.producer = m_producer->currentIndex();
        // ParseDialogUInt yields nothing for text that is not a whole number, so that text leaves
        // the earlier logic value in place. The check box and the list are always copied.
        if (const auto period = ParseDialogUInt(ToFilePath(m_period->text()))) m_logic.cyclePeriod = *period;
        if (const auto window = ParseDialogUInt(ToFilePath(m_window->text()))) m_logic.windowLength = *window;
    };
    // Copies the times before OnGlobal so that the edits are rewritten only when the logic changed
    // them. For example, with period 1000 and window 200 that OnGlobal leaves unchanged, whatever
    // the user typed stays in the edits, even text that does not parse.
    connect(m_global, &QCheckBox::clicked, this, [this, readControls] {
        readControls();
        const DWORD period = m_logic.cyclePeriod;
        const DWORD window = m_logic.windowLength;
        m_logic.OnGlobal();
        Show(period != m_logic.cyclePeriod || window != m_logic.windowLength);
        SetModified();
    });
    // A new producer always rewrites both times from the logic, which replaces anything the user
    // typed.
    connect(m_producer, &QComboBox::activated, this, [this, readControls] {
        readControls();
        m_logic.OnProducer();
        Show(true);
        SetModified();
    });
    // textEdited fires only for the user's typing, so the setText calls in Show never mark the
    // page modified.
    connect(m_period, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(m_window, &QLineEdit::textEdited, this, [this] { SetModified(); });
}

void CSyncProperties::OnInitDialog()
{
    m_logic.Init();
    for (const DeviceItem& item : m_logic.producers) m_producer->addItem(ToDisplayText(item.text));
    UpdateData(false);
    // The exchange has already put the times in the edits, so Show(false) sets only the check box,
    // the list and the enables from the logic.
    Show(false);
}

void CSyncProperties::Show(bool times)
{
    m_global->setChecked(m_logic.global != 0);
    m_producer->setCurrentIndex(m_logic.producer);
    if (times) {
        m_period->setText(QString::number(m_logic.cyclePeriod));
        m_window->setText(QString::number(m_logic.windowLength));
    }
    // controlsEnabled comes from the logic. The Global check box is never disabled here, so it can
    // always be toggled back.
    for (QWidget* control : {static_cast<QWidget*>(m_producer), static_cast<QWidget*>(m_period),
                             static_cast<QWidget*>(m_window)})
        control->setEnabled(m_logic.controlsEnabled);
}

bool CSyncProperties::OnApply() { return m_logic.Apply(); }

// ---------------------------------------------------------------- Output

COutputProperties::COutputProperties(CCanOpen3Model* model, QWidget* parent)
    : CSettingsPage(QStringLiteral("Output"),
                    QStringLiteral("This dialog's settings are affect the program output while exporting data."), parent),
      m_logic(model)
{
    auto* layout = new QVBoxLayout(m_body);
    struct Box {
        int id;
        const char* text;
        const char* name;
    };
    // Each box is bound by id and marks the page modified when clicked; clicked fires only for the
    // user's clicks, not for setChecked.
    for (const Box& box : {Box{IDC_DISABLE_UNUSED_PDO, "Disable unused &PDO", "disableUnusedPdo"},
                           Box{IDC_INCLUDE_MAPPABLE, "Include &mappable", "includeMappable"},
                           Box{IDC_SAVE_ONLY_DIFFERENCE, "&Save only difference to default", "saveOnlyDifference"}}) {
        auto* check = new QCheckBox(QString::fromLatin1(box.text));
        check->setObjectName(QString::fromLatin1(box.name));
        layout->addWidget(check);
        Binder().Bind(box.id, check);
        connect(check, &QCheckBox::clicked, this, [this] { SetModified(); });
    }
}

// This page has no lists to fill and calls no Init; the exchange alone shows the logic's values.
void COutputProperties::OnInitDialog() { UpdateData(false); }

bool COutputProperties::OnApply() { return m_logic.Apply(); }

// ---------------------------------------------------------------- Logging

CLogProperties::CLogProperties(QWidget* parent)
    : CSettingsPage(QStringLiteral("Logging"),
                    QStringLiteral("This settings can help to set\\reset the ability to save some notifications to file "
                                   "on disk.\nNote: the name for device log will be made from name of original .EDS "
                                   "file + 'Device log extension' as file extension."),
                    parent)
{
    m_enable = new QCheckBox(QStringLiteral("&Enable logging"));
    m_enable->setObjectName(QStringLiteral("enable"));
    m_path = new QLineEdit;
    m_path->setObjectName(QStringLiteral("path"));
    m_browse = new QPushButton(QStringLiteral("..."));
    m_browse->setObjectName(QStringLiteral("browse"));
    m_extension = new QLineEdit;
    m_extension->setObjectName(QStringLiteral("extension"));
    m_pathLabel = Buddy(QStringLiteral("&Path to program log:"), m_path);
    m_extensionLabel = Buddy(QStringLiteral("&Device log extension:"), m_extension);
    auto* grid = new QGridLayout(m_body);
    grid->addWidget(m_enable, 0, 0, 1, 3);
    grid->addWidget(m_pathLabel, 1, 0);
    grid->addWidget(m_path, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    grid->addWidget(m_extensionLabel, 2, 0);
    grid->addWidget(m_extension, 2, 1);
    grid->setColumnStretch(1, 1);
    Binder().Bind(IDC_ENABLE_LOGGING, m_enable);
    Binder().Bind(IDC_LOG_PATH, m_path);
    Binder().Bind(IDC_LOG_EXTENSION, m_extension);

    connect(m_enable, &QCheckBox::clicked, this, [this] {
        ApplyEnableRule();
        SetModified();
    });
    connect(m_path, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(m_extension, &QLineEdit::textEdited, this, [this] { SetModified(); });
    // The log service writes the program log into this file, so the browse
    // asks for a file, not a folder.
    connect(m_browse, &QPushButton::clicked, this, [this] {
        // Opens the save dialog at the current path text.
        const QString chosen = GetFileDialogPort().GetSaveFileName(this, QStringLiteral("Path to program log"),
                                                                   m_path->text(),
                                                                   QStringLiteral("Log files (*.log);;All files (*.*)"));
        // An empty result means the dialog was cancelled, and then the path and the modified state
        // stay as they were.
        if (chosen.isEmpty()) return;
        m_path->setText(chosen);
        SetModified();
    });
}

void CLogProperties::OnInitDialog()
{
    m_logic.Init();
    UpdateData(false);
    // Runs after UpdateData(false), so the enables follow the loaded check state and not the check
    // box's default.
    ApplyEnableRule();
}

// The labels, the path, the browse button and the extension all follow the check box; the check
// box itself is never disabled.
void CLogProperties::ApplyEnableRule()
{
    const bool on = m_enable->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(m_pathLabel), static_cast<QWidget*>(m_path),
                             static_cast<QWidget*>(m_browse), static_cast<QWidget*>(m_extensionLabel),
                             static_cast<QWidget*>(m_extension)})
        control->setEnabled(on);
}

bool CLogProperties::OnApply() { return m_logic.Apply(); }

// ---------------------------------------------------------------- Extra

CExtraProperties::CExtraProperties(CCanOpen3Model* model, QWidget* parent)
    : CSettingsPage(QStringLiteral("Extra"), QStringLiteral("Some extra project's settings are placed here."), parent),
      m_logic(model)
{
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("description"));
    auto* layout = new QVBoxLayout(m_body);
    layout->addWidget(Buddy(QStringLiteral("&Project description:"), m_description));
    layout->addWidget(m_description, 1);
    Binder().Bind(IDC_DESCRIPTION, m_description);
}

void CExtraProperties::OnInitDialog()
{
    UpdateData(false);
    // Connected only after UpdateData(false), because textChanged also fires for text set by code;
    // connected earlier, it would mark the page modified as soon as the page is first shown.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] { SetModified(); });
}

bool CExtraProperties::OnApply() { return m_logic.Apply(); }

// ---------------------------------------------------------------- the sheet

void AddProjectSettingsPage(SettingsPageFactory factory, bool needsLayeredWindows)
{
    // An empty factory is ignored; registering the same factory twice adds its page twice.
    if (factory) AddedPages().push_back({std::move(factory), needsLayeredWindows});
}

void RunProjectSettings(CCanOpen4Doc& doc, QWidget* parent)
{
    CCanOpen3Model* model = doc.GetModel();
    CPropertySheet sheet(ToDisplayText(LoadStringById(IDS_PROJECT_SETTINGS)), parent);
    sheet.setObjectName(QStringLiteral("ProjectSettings"));
    // The built-in pages come in a fixed order. AddPage initializes the first of them at once, and
    // each other page when its tab is first opened.
    sheet.AddPage(new CGlobalProperties(model));
    sheet.AddPage(new CSyncProperties(model));
    sheet.AddPage(new COutputProperties(model));
    sheet.AddPage(new CLogProperties);
    sheet.AddPage(new CExtraProperties(model));
    {
        // One engine answers for every registered page, and the scope ends it before the sheet
        // runs. For example, on the offscreen platform a page that needs layered windows is not
        // added, unless tests set the answer.
        const QSFaderEngine fader;
        for (const AddedPage& extra : AddedPages())
            if (!extra.needsLayeredWindows || fader.IsAvailable()) sheet.AddPage(extra.factory(model));
    }
    sheet.resize(480, 360);
    RunModal(sheet);
    // Apply followed by Cancel changed the project too.
    if (sheet.Changed()) doc.SetModifiedFlag();
}
