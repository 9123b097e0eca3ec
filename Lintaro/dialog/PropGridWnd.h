#pragma once
// The parameter grid of the module dialog: a plain table with no behaviour
// of its own.
#include <QTableWidget>

class CPropGridWnd : public QTableWidget {
public:
    explicit CPropGridWnd(QWidget* parent = nullptr);
};
