/*
 * Lays out the About box in a grid. The picture sits at the left across three rows, next to the
 * bold program name, the version line and a one-line purpose; an OK button across the bottom
 * accepts the dialog. VersionLine reads back the text the version label was given.
 */
#include "AboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include "AppResources.h"
#include "DisplayText.h"
#include "VersionLine.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Dorvane"));
    auto* picture = new QLabel(this);
    picture->setPixmap(AppBitmap(178, QSize(64, 64)));
    auto* name = new QLabel(QStringLiteral("Dorvane"), this);
    QFont big = name->font();
    big.setBold(true);
    // The name is drawn at 1.4 times the label's default point size.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    name->setFont(big);
    m_version = new QLabel(ToDisplayText(AboutVersionLine()), this);
    m_version->setObjectName(QStringLiteral("versionLine"));
    auto* purpose = new QLabel(QStringLiteral("CANopen network configuration"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(name, 0, 1);
    grid->addWidget(m_version, 1, 1);
    grid->addWidget(purpose, 2, 1);
    grid->addWidget(buttons, 3, 0, 1, 2);
    // Only the text column stretches, so the picture keeps its width when the box grows.
    grid->setColumnStretch(1, 1);
}

QString CAboutDlg::VersionLine() const { return m_version->text(); }
