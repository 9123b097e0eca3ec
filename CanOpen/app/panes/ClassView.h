#pragma once
// "Connected PDO": the active project's connections by COB-ID; under each
// identifier the PDOs of every device that shares it, with their
// communication and mapping lines. A click on the box of an identifier
// disconnects that connection after a question.
#include "ProjectPaneBase.h"

class CCanDevice;

class ClassView : public ProjectPaneBase {
    Q_OBJECT
public:
    explicit ClassView(QWidget* parent = nullptr);

    void SetupImageList() override;
    // Bit 0 of connected: add the PDO to its connection, else remove the
    // connection that holds it. Ignored while the pane disconnects itself.
    std::intptr_t OnPdoConnectionChanged(std::uintptr_t connected, CCanPdo* pdo) override;
    // A deleted device takes every connection it is part of out of the tree.
    int OnNotify(int id, CObject* object) override;

    void AddPdo(CCanPdo* pdo);
    void RemovePdo(CCanPdo* pdo);
    // The top-level node of key, or null.
    QTreeWidgetItem* FindCobIdItem(DWORD key) const;

    // Set while a pane disconnects a connection itself (one for the program).
    static bool IsBusy();

    int cobIdImage = 0;

protected:
    void OnStateImageClicked(QTreeWidgetItem* item) override;

private:
    // Rebuilds the lines of every PDO line of device whose mapping changed.
    void RefreshDeviceLines(const CCanDevice& device);
    // Puts item among the children of parent (the top level when null) in
    // text order, after items with the same text.
    void InsertSorted(QTreeWidgetItem* parent, QTreeWidgetItem* item);
};
