#pragma once
// The About box: the program name, its picture and the version line.
#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    QString VersionLine() const;

private:
    QLabel* m_version;
};
