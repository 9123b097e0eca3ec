#pragma once
// The diagram's viewport: a scrolling area that draws the network model and
// feeds mouse, wheel and size events to the diagram controller it owns.
#include <QAbstractScrollArea>
#include <memory>

#include "DiagramPainter.h"

class CCanOpen3Controller;
class CCanOpen3Model;

class CCanOpen3Viewport : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CCanOpen3Viewport(QWidget* parent = nullptr);
    ~CCanOpen3Viewport() override;

    // Shows model and makes a new controller for it (a previous one is
    // deleted). The model must outlive the viewport or be replaced first.
    void SetModel(CCanOpen3Model* model);
    CCanOpen3Model* GetModel() const { return m_model; }
    CCanOpen3Controller* GetController() const { return m_controller.get(); }

    // Draws the visible part of the diagram into painter (window pixels).
    void PaintDiagram(QPainter& painter, const QRect& clip);
    // Draws the whole diagram fitted into target (printing, pictures).
    void PaintWhole(QPainter& painter, const QRect& target);

    // Scroll bars and the controller's visible area follow the transform
    // and the diagram's extent.
    void SyncScrollBars();

signals:
    // A context menu is asked for at a point of the viewport.
    void contextMenuWanted(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void OnModelUpdate();
    void UpdateCursor();
    bool m_syncing = false;
    bool m_extentDirty = true;
    CCanOpen3Model* m_model = nullptr;
    std::unique_ptr<CCanOpen3Controller> m_controller;
    DiagramPainter m_painter;
};
