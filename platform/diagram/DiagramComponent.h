#pragma once
// The model side of the diagram: components with bounds, children and ports.
// Nothing here draws; a viewer reads the tree and paints it.
//
// Ownership: a component owns its children and its ports. A component that is
// not in a container is owned by whoever created it (typically through a
// std::unique_ptr handed to AddChild / DiagramModel::AppendChild).
#include <memory>
#include <string>
#include <vector>

#include "Archive.h"
#include "DiagramGeometry.h"
#include "WinTypes.h"

class DiagramComponent;
class DiagramLabel;
class DiagramModel;

// A connection point of a component, placed relative to the component's
// top-left corner so that it moves with it.
class DiagramPort {
public:
    DiagramPort(DiagramComponent* owner, DiagramPoint offset) : owner_(owner), offset_(offset) {}

    DiagramComponent* GetOwner() const { return owner_; }
    DiagramPoint GetOffset() const { return offset_; }
    // Position in diagram coordinates.
    DiagramPoint GetLocation() const;

    // Boolean property 80: true while no link is connected to the port.
    bool IsUnconnected() const { return unconnected_; }
    void SetUnconnected(bool value) { unconnected_ = value; }

private:
    DiagramComponent* owner_;
    DiagramPoint offset_;
    bool unconnected_ = true;
};

// Boolean port property id: "the port has no connection".
constexpr int DIAGRAM_PORT_PROP_UNCONNECTED = 80;

class DiagramComponent : public CObject {
    DECLARE_SERIAL(DiagramComponent)

public:
    DiagramComponent();
    ~DiagramComponent() override;
    DiagramComponent(const DiagramComponent&) = delete;
    DiagramComponent& operator=(const DiagramComponent&) = delete;

    // Id in the model's component table; 0 until the model gives one.
    int GetId() const { return id_; }
    void SetId(int id) { id_ = id; }

    // Number of the component among its parent's children (a label style, an
    // image slot ...); 0 when not set.
    int GetChildNumber() const { return childNumber_; }
    void SetChildNumber(int number) { childNumber_ = number; }

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    DiagramComponent* GetParent() const { return parent_; }
    void SetParent(DiagramComponent* parent) { parent_ = parent; }
    // The model this component sits in (itself for a model); nullptr when none.
    DiagramModel* GetDiagramModel();
    virtual bool IsModel() const { return false; }

    // Position. A component has a position once bounds were given to it.
    virtual bool HasPosition() const { return hasPosition_; }
    virtual DiagramRect GetBounds() const { return bounds_; }
    // Sets the bounds without touching children.
    void SetBounds(const DiagramRect& bounds);
    // Moves the component, its ports and its children.
    virtual void MoveBy(int dx, int dy);
    // Moves the top-left corner to p.
    void MoveTo(DiagramPoint p);
    // Moves so that the bounds are centred on p.
    void CenterOn(DiagramPoint p);
    // Recomputes the bounds; without a position of its own the component
    // takes the union of its positioned children.
    virtual void UpdateBounds();

    // Children. AddChild refuses nullptr and a component that already has a
    // parent (the unique_ptr is then destroyed) and returns nullptr; otherwise
    // the child's parent becomes this and the child is told by OnAttach.
    virtual DiagramComponent* AddChild(std::unique_ptr<DiagramComponent> child);
    // Takes a child out; nullptr when it is not a child of this component.
    virtual std::unique_ptr<DiagramComponent> RemoveChild(DiagramComponent* child);
    size_t GetChildCount() const { return children_.size(); }
    DiagramComponent* GetChild(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<DiagramComponent>>& Children() const { return children_; }
    // Gives the children the numbers first, first + 1, ... in order.
    void RenumberChildren(int first = 1);

    // Adds a label child showing text at the given control point of this
    // component's bounds (DiagramControlPoint), offset by (0, 0).
    DiagramLabel* AddLabel(const std::string& text, int controlPoint);
    // Gives the first label child at controlPoint the text and has the
    // diagram redraw the component; false when there is no such label.
    bool SetLabelText(int controlPoint, const std::string& text);

    // Ports.
    DiagramPort* AddPort(DiagramPoint offset);
    size_t GetPortCount() const { return ports_.size(); }
    DiagramPort* GetPort(size_t i = 0) const { return i < ports_.size() ? ports_[i].get() : nullptr; }

    // Notification that the component was added to container. The base
    // remembers the container as parent and marks the component attached.
    virtual void OnAttach(DiagramComponent* container);
    bool IsAttached() const { return attached_; }

    // Asks the model to redraw this component.
    virtual void Refresh();

    // The component's record in a project (layout at the writer). Loading
    // restores the component as it was stored, children included, without
    // any OnAttach notification.
    void Serialize(CArchive& ar) override;

protected:
    // Exchanges the children of two components (their parents follow).
    void SwapChildren(DiagramComponent& other);

private:
    int id_ = 0;
    int childNumber_ = 0;
    std::string name_;
    DiagramComponent* parent_ = nullptr;
    bool hasPosition_ = false;
    bool attached_ = false;
    DiagramRect bounds_;
    std::vector<std::unique_ptr<DiagramComponent>> children_;
    std::vector<std::unique_ptr<DiagramPort>> ports_;
};

// A component drawn from a symbol of the program's resources. Loading the
// symbol gives the component its size and its connection port.
class DiagramSymbol : public DiagramComponent {
    DECLARE_SERIAL(DiagramSymbol)

public:
    // Loads symbol resourceId through the diagram resources (DiagramResources.h).
    // On success the component gets the symbol's size (keeping its top-left
    // corner when it already has a position) and, when it has none yet, the
    // symbol's port. Returns false when the resource cannot be loaded.
    bool LoadSymbol(UINT resourceId);
    UINT GetSymbolId() const { return symbolId_; }

    void Serialize(CArchive& ar) override;

private:
    UINT symbolId_ = 0;
};

// A text placed at a control point of its parent's bounds plus an offset.
// Moving a label moves its offset; moving the parent carries the label along.
class DiagramLabel : public DiagramComponent {
    DECLARE_SERIAL(DiagramLabel)

public:
    DiagramLabel() : DiagramLabel(std::string(), CP_CENTER) {}
    DiagramLabel(std::string text, int controlPoint);
    ~DiagramLabel() override;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int GetControlPoint() const { return controlPoint_; }
    DiagramPoint GetOffset() const { return offset_; }
    // The anchor point in diagram coordinates.
    DiagramPoint GetAnchor() const;

    bool HasPosition() const override { return GetParent() != nullptr && GetParent()->HasPosition(); }
    // An empty rectangle at the anchor; the viewer measures the text.
    DiagramRect GetBounds() const override;
    void MoveBy(int dx, int dy) override;

    // Styles: the label takes a reference on each style it is given and
    // releases the one it had.
    void SetLineStyle(class DiagramLineStyle* style);
    void SetFontStyle(class DiagramFontStyle* style);
    void SetFillStyle(class DiagramFillStyle* style);
    DiagramLineStyle* GetLineStyle() const { return line_; }
    DiagramFontStyle* GetFontStyle() const { return font_; }
    DiagramFillStyle* GetFillStyle() const { return fill_; }

    void Serialize(CArchive& ar) override;

private:
    std::string text_;
    int controlPoint_;
    DiagramPoint offset_;
    DiagramLineStyle* line_ = nullptr;
    DiagramFontStyle* font_ = nullptr;
    DiagramFillStyle* fill_ = nullptr;
};

// A picture from the program's bitmaps or from a file, with one colour drawn
// transparent. When added to a component without bounds of its own it covers
// its parent.
class DiagramImage : public DiagramComponent {
    DECLARE_SERIAL(DiagramImage)

public:
    static std::unique_ptr<DiagramImage> FromResource(UINT bitmapId, DWORD transparentColor);
    static std::unique_ptr<DiagramImage> FromFile(const std::string& path, DWORD transparentColor);

    bool IsLoaded() const { return loaded_; }
    UINT GetBitmapId() const { return bitmapId_; }
    const std::string& GetFilePath() const { return filePath_; }
    DWORD GetTransparentColor() const { return transparent_; }

    void OnAttach(DiagramComponent* container) override;

    void Serialize(CArchive& ar) override;

private:
    DiagramImage() = default;
    UINT bitmapId_ = 0;
    std::string filePath_;
    DWORD transparent_ = 0;
    bool loaded_ = false;
};
