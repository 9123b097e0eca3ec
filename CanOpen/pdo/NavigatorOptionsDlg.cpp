/*
 * The "Navigator" settings page and the preview window it shows beside the property sheet. The
 * slider holds an alpha from 50 to 255. Each slider move passes the value through
 * ClampTransparency to the preview's fader and marks the page modified. OnInitDialog loads the
 * stored value and creates the preview. The page's show and hide events show and hide the preview
 * with it, and OnApply writes the slider value to the settings.
 */
#include "NavigatorOptionsDlg.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

#include "AppResources.h"
#include "Navigator.h"
#include "NavigatorGeometry.h"
#include "ProjectSettingsPages.h"

namespace {
// A new settings object on each call; OnApply writes the transparency key through it.
QSettings AppSettings() { return QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")); }
}  // namespace

CFakeNavigator::CFakeNavigator(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Navigator"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(this);
    picture->setPixmap(AppBitmap(233, QSize(160, 100)));
    layout->addWidget(picture);
    // Attaching the fader to this dialog lets SetAlpha change the preview window's transparency.
    m_fader.Attach(this);
}

// Return, Enter and Escape are swallowed so the keyboard cannot close the preview while the page
// is showing it; any other key goes to QDialog.
void CFakeNavigator::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

CNavigatorOptionsDlg::CNavigatorOptionsDlg(QWidget* parent) : CPropertyPage(QStringLiteral("Navigator"), parent)
{
    auto* layout = new QGridLayout(this);
    auto* text = new QLabel(QStringLiteral("You can change the value of transparency of Navigator window to provide "
                                           "more comfortable conditions of matrix navigation."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text, 0, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Adjust transparency:"), this), 1, 0, 1, 3);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("Slider1173"));
    // The value is the alpha the preview gets: 255 at the "Opaque" end and 50 at the "Transparent"
    // end.
    m_slider->setRange(50, 255);
    layout->addWidget(m_slider, 2, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Transparent"), this), 3, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(QStringLiteral("Opaque"), this), 3, 2, Qt::AlignRight);
    layout->setRowStretch(4, 1);
    // Before OnInitDialog creates the preview, a move only marks the page modified.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_preview) m_preview->SetAlpha(ClampTransparency(value));
        SetModified();
    });
}

// The preview has no parent, so deleting the page does not delete it. The QPointer is null if the
// preview is already gone, and deleting null does nothing.
CNavigatorOptionsDlg::~CNavigatorOptionsDlg() { delete m_preview.data(); }

void CNavigatorOptionsDlg::OnInitDialog()
{
    // Signals are blocked so that loading the stored value neither marks the page modified nor
    // repaints the preview twice.
    m_slider->blockSignals(true);
    m_slider->setValue(CNavigator::ConfiguredAlpha());
    m_slider->blockSignals(false);
    // The preview is created once and reused when the page is initialised again.
    if (!m_preview) m_preview = new CFakeNavigator;
    m_preview->adjustSize();
    m_preview->SetAlpha(ClampTransparency(m_slider->value()));
    // If the page is already visible, its showEvent has passed, so the preview is placed now.
    if (isVisible()) ShowPreview();
}

void CNavigatorOptionsDlg::ShowPreview()
{
    // The preview is shown before it is moved, so its frame geometry includes the window frame
    // when the offset is computed.
    if (!m_preview) return;
    // Beside the sheet: its right edge on the sheet's left edge.
    m_preview->show();
    const QRect outer = window()->frameGeometry();
    m_preview->move(outer.left() - m_preview->frameGeometry().width(), outer.top());
}

bool CNavigatorOptionsDlg::OnApply()
{
    AppSettings().setValue(QLatin1String(CNavigator::kTransparencyKey), m_slider->value());
    SetModified(false);
    return false;
}

void CNavigatorOptionsDlg::showEvent(QShowEvent* event)
{
    CPropertyPage::showEvent(event);
    ShowPreview();
}

void CNavigatorOptionsDlg::hideEvent(QHideEvent* event)
{
    // Hiding the page, for example by switching to another page, takes the preview away too.
    if (m_preview) m_preview->hide();
    CPropertyPage::hideEvent(event);
}

void RegisterNavigatorPage()
{
    // The static flag makes repeated calls register the page only once. The page factory ignores
    // the model it is given.
    static bool registered = false;
    if (registered) return;
    registered = true;
    AddProjectSettingsPage([](CCanOpen3Model*) { return new CNavigatorOptionsDlg; }, true);
}
