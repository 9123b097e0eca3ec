#pragma once
// Base of every node of the network diagram (groups and devices): a symbol
// component with a node kind, a configured flag and the label styles that
// all nodes share.
#include "DiagramComponent.h"
#include "DiagramStyle.h"
#include "WinTypes.h"

// Resources of the diagram nodes.
constexpr UINT IDR_NODE_SYMBOL = 170;    // symbol of groups and devices
constexpr UINT IDB_DEVICE_PICTURE = 179; // built-in device picture
constexpr UINT IDB_GROUP_PICTURE = 200;  // picture of a group

// Child number the label style gives a label.
constexpr int LABEL_CHILD_NUMBER = 10;

class CCanComponent : public DiagramSymbol {
    DECLARE_SERIAL(CCanComponent)

public:
    enum NodeKind : int { KindPlain = 0, KindGroup = 1, KindDevice = 2 };

    // With noInit 0 the node shares the label styles (creating them when
    // they do not exist yet) and holds a reference on each until destroyed.
    // Nodes read from a project pass 1.
    explicit CCanComponent(BYTE noInit = 1);
    ~CCanComponent() override;

    int GetNodeKind() const { return m_kind; }
    BYTE IsConfigured() const { return m_configured; }
    void SetConfigured(BYTE configured) { m_configured = configured; }
    BYTE GetNoInit() const { return m_noInit; }

    void UpdateBounds() override;

    // The node's project record: the diagram part, DWORD reserved 0, DWORD
    // configured (1 or 0).
    void Serialize(CArchive& ar) override;

    // Gives every label child the label child number and the shared styles;
    // returns the number of children.
    virtual int ApplyLabelStyle();

    // The shared label styles; null until the first node with noInit 0.
    static DiagramLineStyle* GetSharedLineStyle();
    static DiagramFontStyle* GetSharedFontStyle();
    static DiagramFillStyle* GetSharedFillStyle();

protected:
    void SetNodeKind(int kind) { m_kind = kind; }

private:
    BYTE m_configured = 0;
    BYTE m_noInit = 1;
    int m_kind = KindPlain;
};
