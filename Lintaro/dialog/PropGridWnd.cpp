/*
 * Constructs the grid by passing the parent straight to QTableWidget.
 */
#include "PropGridWnd.h"

CPropGridWnd::CPropGridWnd(QWidget* parent) : QTableWidget(parent) {}
