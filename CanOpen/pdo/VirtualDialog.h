#pragma once
// Base of the PDO editor's panes: a child window that records its size for
// the editor's row of panes, swallows Enter and Escape (a pane never closes
// on them), and is told when a PDO's connection changes.
#include <QWidget>

class CCanPdo;
class PdoTabView;

class VirtualDialog : public QWidget {
    Q_OBJECT
public:
    VirtualDialog(PdoTabView* view, QWidget* parent);

    int GetRecordedWidth() const { return m_width; }
    int GetRecordedHeight() const { return m_height; }
    virtual void OnPdoConnectionChanged(int state, CCanPdo* pdo) = 0;

    // Dialog units of the panes' layout in pixels.
    static int DluX(int x) { return x * 6 / 4; }
    static int DluY(int y) { return y * 13 / 8; }

protected:
    void RecordSize(int width, int height);
    void keyPressEvent(QKeyEvent* event) override;
    PdoTabView* View() const { return m_view; }

private:
    PdoTabView* m_view;
    int m_width = 0;
    int m_height = 0;
};
