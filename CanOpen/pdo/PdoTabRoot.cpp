/*
 * The communication pane of the PDO editor, with controls placed in dialog units. The values live
 * in a RootPaneState. Each operation copies the controls into that state when the user may have
 * edited them, lets the state act, and then writes the state back to the controls. A click on
 * "Connected" asks the view to connect or disconnect, keeps the box only if the view agrees, and
 * disables the fields while the set is connected.
 */
#include "PdoTabRoot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "CanPdo.h"
#include "PdoTabView.h"

namespace {
// Converts a rectangle given in dialog units to pixels.
QRect Dlu(int x, int y, int w, int h)
{
    return QRect(VirtualDialog::DluX(x), VirtualDialog::DluY(y), VirtualDialog::DluX(w), VirtualDialog::DluY(h));
}

// The buddy makes the label's mnemonic move focus to its edit.
QLabel* Label(QWidget* parent, const char* text, QRect at, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(at);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* Edit(QWidget* parent, QRect at)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(at);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}
}  // namespace

PdoTabRoot::PdoTabRoot(PdoTabView* view, QWidget* parent) : VirtualDialog(view, parent)
{
    m_cob = Edit(this, Dlu(70, 5, 54, 12));
    // Each edit is created before its label so the label can take it as its buddy.
    Label(this, "&COB ID:", Dlu(0, 6, 68, 10), m_cob);
    m_type = Edit(this, Dlu(70, 18, 54, 12));
    Label(this, "Transmittion &Type:", Dlu(0, 19, 68, 10), m_type);
    m_inhibit = Edit(this, Dlu(70, 31, 54, 12));
    Label(this, "In&hibit Timer:", Dlu(0, 32, 68, 10), m_inhibit);
    m_event = Edit(this, Dlu(70, 43, 54, 12));
    Label(this, "&Event Timer:", Dlu(0, 44, 68, 10), m_event);
    auto* group = new QGroupBox(QStringLiteral("PD&O Check:"), this);
    group->setGeometry(Dlu(6, 58, 110, 25));
    m_match = new QRadioButton(QStringLiteral("&Match"), this);
    m_match->setGeometry(Dlu(15, 68, 40, 10));
    m_size = new QRadioButton(QStringLiteral("&Size"), this);
    m_size->setGeometry(Dlu(76, 68, 32, 10));
    auto* radios = new QButtonGroup(this);
    radios->addButton(m_match);
    radios->addButton(m_size);
    m_force29 = new QCheckBox(QStringLiteral("Force 29 bit PDO"), this);
    m_force29->setGeometry(Dlu(13, 86, 90, 10));
    // Right-to-left puts the box after its text, in line with the right-aligned labels above.
    m_force29->setLayoutDirection(Qt::RightToLeft);
    m_connected = new QCheckBox(QStringLiteral("Connecte&d:"), this);
    m_connected->setGeometry(Dlu(31, 101, 60, 10));
    m_connected->setLayoutDirection(Qt::RightToLeft);
    // clicked fires only on user clicks, not on setChecked, so WriteControls cannot start a
    // connection.
    connect(m_connected, &QCheckBox::clicked, this, [this] { OnConnectedClicked(); });
    // The inhibit time and the timers are 16-bit values; the type one byte.
    RecordSize(DluX(132), DluY(116));
    m_state.SetValues(0, 0, 0, 0, 0, false);
    WriteControls();
}

void PdoTabRoot::ReadControls()
{
    m_state.cobId = m_cob->text().toStdString();
    m_state.transmissionType = m_type->text().toStdString();
    m_state.inhibitTime = m_inhibit->text().toStdString();
    m_state.eventTimer = m_event->text().toStdString();
    // The two boxes are stored as 0 or 1, which the comparisons with 1 and 0 below rely on.
    m_state.force29 = m_force29->isChecked() ? 1 : 0;
    m_state.connected = m_connected->isChecked() ? 1 : 0;
    m_state.match = m_match->isChecked();
}

void PdoTabRoot::WriteControls()
{
    m_cob->setText(QString::fromStdString(m_state.cobId));
    m_type->setText(QString::fromStdString(m_state.transmissionType));
    m_inhibit->setText(QString::fromStdString(m_state.inhibitTime));
    m_event->setText(QString::fromStdString(m_state.eventTimer));
    m_force29->setChecked(m_state.force29 != 0);
    m_connected->setChecked(m_state.connected != 0);
    (m_state.match ? m_match : m_size)->setChecked(true);
    // The enable flags and the box's visibility come only from the state, as set by EnableFields,
    // SetValues, ShowPdo or a connection change.
    m_cob->setEnabled(m_state.cobEnabled);
    m_type->setEnabled(m_state.typeEnabled);
    m_inhibit->setEnabled(m_state.inhibitEnabled);
    m_event->setEnabled(m_state.eventEnabled);
    m_connected->setVisible(m_state.connectedShown);
}

void PdoTabRoot::EnableFields(bool disableAll, bool hideConnected)
{
    m_state.EnableFields(disableAll, hideConnected);
    WriteControls();
}

void PdoTabRoot::SetValues(DWORD cob, WORD inhibit, WORD type, WORD event, DWORD flags, bool hideConnected)
{
    m_state.SetValues(cob, inhibit, type, event, flags, hideConnected);
    WriteControls();
}

void PdoTabRoot::ShowPdo(const CCanPdo& pdo, bool disableAll, bool hideConnected)
{
    m_state.ShowPdo(pdo, disableAll, hideConnected);
    WriteControls();
}

void PdoTabRoot::SetConnected(int state)
{
    // The controls are read first so that edits not yet stored survive the WriteControls that
    // follows.
    ReadControls();
    m_state.SetConnected(state);
    WriteControls();
}

bool PdoTabRoot::IsConnectedChecked()
{
    ReadControls();
    return m_state.connected == 1;
}

void PdoTabRoot::ShowConnectedBox(bool hide)
{
    // The state is kept in step, so a later WriteControls does not show the box again.
    m_state.connectedShown = !hide;
    m_connected->setVisible(!hide);
}

void PdoTabRoot::FillRequest(PdoConnectRequest& request)
{
    ReadControls();
    m_state.FillRequest(request);
}

void PdoTabRoot::OnPdoConnectionChanged(int state, CCanPdo* pdo)
{
    ReadControls();
    m_state.OnPdoConnectionChanged(state, pdo);
    WriteControls();
}

bool PdoTabRoot::ConnectAsBox()
{
    // setChecked does not emit clicked, so the handler is called directly to get the same
    // connection path.
    m_connected->setChecked(true);
    OnConnectedClicked();
    return m_state.connected != 0;
}

void PdoTabRoot::OnConnectedClicked()
{
    ReadControls();
    // clicked comes after the toggle, so the box already shows the state the user asked for.
    const int wanted = m_state.connected;
    const std::intptr_t result = View()->ConnectMessage(wanted, m_state.match ? 1 : 0);
    // The view may have refilled this pane meanwhile: only the box's state
    // follows the answer.
    ReadControls();
    // A zero answer reverts the box. Example: the user ticks it (wanted 1), the view returns 0,
    // and connected becomes 0. A nonzero answer keeps wanted.
    m_state.connected = result != 0 ? wanted : (wanted ? 0 : 1);
    // While connected, every field is disabled; the box's current visibility is kept.
    m_state.EnableFields(m_state.connected != 0, !m_state.connectedShown);
    WriteControls();
}
