#pragma once
// The root of a diagram: holds the top-level components in order, gives them
// ids and keeps the table from id to component.
#include <functional>
#include <map>
#include <memory>

#include "DiagramComponent.h"

class DiagramModel : public DiagramComponent {
    DECLARE_SERIAL(DiagramModel)

public:
    // Ids handed out by the model start here, above every id callers register
    // themselves (the program registers devices under their node ids 1..127).
    static constexpr int FIRST_GENERATED_ID = 1000;

    DiagramModel();
    ~DiagramModel() override;

    bool IsModel() const override { return true; }

    // Adds a top-level component: refuses nullptr and a component that
    // already has a parent (returns 0; the component is destroyed). Otherwise
    // gives it a new id when it has none, registers it under its id, appends
    // it and tells it by OnAttach(this); returns 1.
    virtual int AppendChild(std::unique_ptr<DiagramComponent> component);
    // AddChild on a model is AppendChild.
    DiagramComponent* AddChild(std::unique_ptr<DiagramComponent> child) override;
    // Takes a top-level component out and drops every table entry that
    // points to it; nullptr when it is not a child.
    std::unique_ptr<DiagramComponent> RemoveChild(DiagramComponent* component) override;

    // The component table.
    // A new id, never one the table holds.
    int NewId();
    // Registers component under id (also giving it that id); a component
    // registered under another id before keeps only the new entry, and an
    // entry held by another component under id is replaced.
    void RegisterComponent(int id, DiagramComponent* component);
    void UnregisterComponent(DiagramComponent* component);
    DiagramComponent* FindComponent(int id) const;
    const std::map<int, DiagramComponent*>& ComponentTable() const { return table_; }

    // Update commands: ask the viewer to repaint. Counted, so that tests and
    // batch code can see that one was issued.
    void UpdateAll();
    void UpdateComponent(DiagramComponent* component);
    void InvalidateRegion(const DiagramRect& region);
    int GetUpdateCount() const { return updates_; }
    // Called for each update (nullptr component: the whole diagram).
    void SetUpdateListener(std::function<void(DiagramComponent*)> listener) { listener_ = std::move(listener); }

    DiagramPoint GetLogicalSize() const { return size_; }
    void SetLogicalSize(DiagramPoint size) { size_ = size; }

    // The model's record: its components (each with its id) and the id
    // generator. Loading replaces the components only when the whole record
    // was read; two components under one id, or a link whose end names no
    // component, make it fail with ArchiveError.
    void Serialize(CArchive& ar) override;
    // Exchanges the components, the table, the id generator and the size of
    // two models (update listeners and counters stay).
    void SwapContents(DiagramModel& other);

private:
    std::map<int, DiagramComponent*> table_;
    int nextId_ = FIRST_GENERATED_ID;
    int updates_ = 0;
    std::function<void(DiagramComponent*)> listener_;
    DiagramPoint size_{10000, 10000};
};
