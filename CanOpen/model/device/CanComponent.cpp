#include "CanComponent.h"

#include "DiagramComponent.h"

IMPLEMENT_SERIAL(CCanComponent, 2 | CRuntimeClass::VERSIONABLE_SCHEMA)

namespace {

// One set of label styles for the whole program. The program keeps its own
// reference (the one each style is created with), so they live to the end of
// the run whatever the nodes do.
struct SharedStyles {
    DiagramLineStyle* line = nullptr;
    DiagramFontStyle* font = nullptr;
    DiagramFillStyle* fill = nullptr;

    void Create()
    {
        if (line) return;
        line = new DiagramLineStyle;
        line->width = 1;
        font = new DiagramFontStyle;
        font->pointSize = 8;
        fill = new DiagramFillStyle;
        fill->fillSetting = 1;
        fill->transparent = true;
    }
};

SharedStyles& Styles()
{
    static SharedStyles styles;
    return styles;
}

}  // namespace

CCanComponent::CCanComponent(BYTE noInit) : m_noInit(noInit)
{
    if (m_noInit == 0) {
        SharedStyles& s = Styles();
        s.Create();
        s.line->AddRef();
        s.font->AddRef();
        s.fill->AddRef();
    }
}

CCanComponent::~CCanComponent()
{
    // Labels let go of their styles before the node gives back its own
    // references.
    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    if (m_noInit == 0) {
        SharedStyles& s = Styles();
        s.line->Release();
        s.font->Release();
        s.fill->Release();
    }
}

void CCanComponent::UpdateBounds() { DiagramSymbol::UpdateBounds(); }

int CCanComponent::ApplyLabelStyle()
{
    SharedStyles& s = Styles();
    for (const auto& child : Children()) {
        if (auto* label = dynamic_cast<DiagramLabel*>(child.get())) {
            label->SetChildNumber(LABEL_CHILD_NUMBER);
            label->SetLineStyle(s.line);
            label->SetFontStyle(s.font);
            label->SetFillStyle(s.fill);
        }
    }
    return static_cast<int>(GetChildCount());
}

DiagramLineStyle* CCanComponent::GetSharedLineStyle() { return Styles().line; }
DiagramFontStyle* CCanComponent::GetSharedFontStyle() { return Styles().font; }
DiagramFillStyle* CCanComponent::GetSharedFillStyle() { return Styles().fill; }
