#pragma once
// The "Process Picture" page of the output pane: CProcView hosts
// CProcessPictureDlg, which lists the outputs (left) and inputs (right) of
// the current CANopen manager's process image and saves both as text.
// It follows the current device through WM_SHOW_DEVICE and notification 100.
#include <QScrollArea>
#include <QWidget>

#include "AppMessageTarget.h"
#include "ProcessImage.h"
#include "QSINotifyTarget.h"

class CCanDevice;
class QSNotifyMngr;
class QTreeWidget;

class CProcessPictureDlg : public QWidget, public QSINotifyTarget {
    Q_OBJECT
public:
    // notify: the manager to subscribe to (the application's when null and
    // there is one). The subscription ends with the page.
    explicit CProcessPictureDlg(QWidget* parent = nullptr, QSNotifyMngr* notify = nullptr);
    ~CProcessPictureDlg() override;

    int OnNotify(int id, CObject* object) override;
    // Rebuilds both lists for device (none: empty lists).
    void BuildProcessImage(const CCanDevice* device);
    // "&Save to file".
    void OnSaveToFile();

    const ProcessImage& Image() const { return m_image; }
    QTreeWidget* Inputs() const { return m_inputs; }
    QTreeWidget* Outputs() const { return m_outputs; }

private:
    QSNotifyMngr* m_notify = nullptr;
    ProcessImage m_image;
    QTreeWidget* m_outputs;
    QTreeWidget* m_inputs;
};

class CProcView : public QScrollArea, public AppMessageTarget {
    Q_OBJECT
public:
    explicit CProcView(QWidget* parent = nullptr, QSNotifyMngr* notify = nullptr);
    std::intptr_t OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    CProcessPictureDlg* Dialog() const { return m_dialog; }

private:
    CProcessPictureDlg* m_dialog;
};
