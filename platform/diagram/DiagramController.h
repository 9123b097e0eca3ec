#pragma once
// The working side of the diagram: selection, hit test, pending insertion,
// inserting and deleting components and links, moving the selection, the
// rubber band, zoom and pan. A viewer feeds it mouse events in window
// coordinates and draws what it says; nothing here draws.
//
// There is no undo: an insert or delete is final.
#include <functional>
#include <memory>
#include <vector>

#include "DiagramLink.h"
#include "DiagramModel.h"
#include "DiagramTransform.h"

// Key flags of a mouse event.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

class DiagramController {
public:
    enum class Tool { Select, Zoom, Pan };
    enum class Drag { None, Move, RubberBand, Pan };

    // Half the width of the band around a link that counts as a hit, in
    // diagram units.
    static constexpr int LINK_HIT_TOLERANCE = 4;
    // Room kept right of and below the rightmost and lowest component.
    static constexpr int EXTENT_MARGIN = 100;
    // The blank shown around what a zoom to fit or a print shows.
    static constexpr int FIT_MARGIN = 20;
    // Zoom tool step.
    static constexpr double ZOOM_STEP = 1.25;

    explicit DiagramController(DiagramModel* model = nullptr);
    virtual ~DiagramController();
    DiagramController(const DiagramController&) = delete;
    DiagramController& operator=(const DiagramController&) = delete;

    DiagramModel* GetModel() const { return model_; }
    // A new model drops selection, drag and a pending insertion.
    void SetModel(DiagramModel* model);

    DiagramTransform& GetTransform() { return transform_; }
    const DiagramTransform& GetTransform() const { return transform_; }
    // What can be scrolled to: the model's logical size, grown to hold every
    // component plus a margin.
    DiagramRect GetExtent() const;
    // Union of the bounds of all top-level components (empty when none).
    DiagramRect GetComponentsBounds() const;

    // ---- selection (ordered: the order components were selected in) ----
    const std::vector<DiagramComponent*>& GetSelection() const { return selection_; }
    bool IsSelected(const DiagramComponent* component) const;
    // Selects component; add keeps the others, otherwise it replaces them.
    void Select(DiagramComponent* component, bool add = false);
    void RemoveFromSelection(const std::vector<DiagramComponent*>& components);
    void ClearSelection();
    // Selects the top-level components lying wholly inside rect (diagram
    // coordinates), in model order.
    void SelectInRect(const DiagramRect& rect, bool add);
    // The component under the last mouse press (null on empty space).
    DiagramComponent* GetPressedComponent() const { return pressed_; }
    // Forgets selection, pressed component, drag and a pending insertion
    // (after the model's contents were replaced).
    void Reset();

    // ---- hit test ----
    // The top-level component under p (diagram coordinates), topmost first;
    // a label or image reports its node, a link is hit near its polyline.
    // ignore is never reported.
    DiagramComponent* HitTest(DiagramPoint p, const DiagramComponent* ignore = nullptr) const;
    // Select at window point with key flags: a plain click on an unselected
    // component selects it alone, on empty space clears the selection; Ctrl
    // or Shift adds (or, for a selected component, removes). Remembers the
    // component under the point; returns whether there was one.
    virtual bool SelectAtPoint(DiagramPoint window, UINT flags);
    // A rough box of a label's text, centred on its anchor, for hit tests
    // only (a viewer measures text exactly when it draws).
    static DiagramRect EstimateLabelBox(const DiagramLabel& label);

    // ---- insertion ----
    // The controller holds component until it is placed or cancelled.
    void BeginInsert(std::unique_ptr<DiagramComponent> component);
    bool IsInserting() const { return pending_ != nullptr; }
    DiagramComponent* GetPendingComponent() const { return pending_.get(); }
    // Adds the pending component to the model, centres it on the window
    // point and selects it; null when the model refused it (it is then
    // gone). Centring comes after the append because a node gets its size
    // only when it is attached.
    DiagramComponent* PlacePendingCentered(DiagramPoint window);
    // Same as PlacePendingCentered: the end of an insertion at a point.
    DiagramComponent* FinishInsert(DiagramPoint window) { return PlacePendingCentered(window); }
    // Frees a pending component that never reached the model.
    void CancelInsert();
    // Hands the pending component over to a caller that places it itself.
    std::unique_ptr<DiagramComponent> TakePendingComponent();

    // ---- commands ----
    // Deletes a set of components. The set may hold a component together
    // with its own children (each is freed once, with its parent) and
    // repeats. Links attached to a deleted component are disconnected and
    // deleted too, before any port goes.
    void DeleteComponents(const std::vector<DiagramComponent*>& components);
    // Joins link to the two ports, lays it out and adds it to the model;
    // null when a port is missing or the model refused it.
    DiagramLink* InsertLink(std::unique_ptr<DiagramLink> link, DiagramPort* tail, DiagramPort* head);
    // Moves the selected nodes (links follow their ports), lets each moved
    // node refresh itself (a group lays out its members) and lays out every
    // link again.
    void MoveSelection(int dx, int dy);
    // Lays out every link of the model between its ports again.
    void RouteLinks();

    // ---- tools, zoom, pan ----
    Tool GetTool() const { return tool_; }
    void SetTool(Tool tool);
    void ZoomIn(DiagramPoint window);
    void ZoomOut(DiagramPoint window);
    void ZoomToFit();
    void ZoomToSelection();

    // ---- mouse (window coordinates) ----
    virtual void OnLButtonDown(int x, int y, UINT flags);
    virtual void OnMouseMove(int x, int y, UINT flags);
    virtual void OnLButtonUp(int x, int y, UINT flags);
    virtual void OnRButtonDown(int x, int y, UINT flags);
    virtual void OnRButtonUp(int x, int y, UINT flags);
    Drag GetDrag() const { return drag_; }
    // The rubber band in diagram coordinates while one is drawn.
    DiagramRect GetRubberBand() const;
    // Whether the last right-button release cancelled an insertion (the
    // viewer then shows no context menu).
    bool LastRightClickCancelledInsert() const { return rightCancelledInsert_; }

    // Called after the selection, the tool or the insertion state changed.
    void SetStateListener(std::function<void()> listener) { stateListener_ = std::move(listener); }

protected:
    // A link about to be deleted because a component it joins is deleted;
    // owners of links forget them here.
    virtual void OnDeletingLink(DiagramLink* link) { (void)link; }
    // The selection was dragged to a new place.
    virtual void OnSelectionMoved() {}
    void NotifyStateChanged();
    // Drops selection entries and the pressed component that are no longer
    // components of the model (compares addresses only).
    void PruneSelection();
    // Whether component is one of the model's own components (compares
    // addresses only, so a component that is gone is never touched).
    bool IsInModel(const DiagramComponent* component) const;

private:
    // Shows r with FIT_MARGIN around it, as large as the client allows.
    void FitWithMargin(const DiagramRect& r);

    DiagramModel* model_ = nullptr;
    DiagramTransform transform_;
    std::vector<DiagramComponent*> selection_;
    DiagramComponent* pressed_ = nullptr;
    std::unique_ptr<DiagramComponent> pending_;
    Tool tool_ = Tool::Select;
    Drag drag_ = Drag::None;
    DiagramPoint dragStart_;    // window
    DiagramPoint dragLast_;     // diagram (move) or window (pan, rubber band)
    bool dragMoved_ = false;
    bool rightCancelledInsert_ = false;
    std::function<void()> stateListener_;
};
