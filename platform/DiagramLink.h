#pragma once
// A link between two ports: a polyline whose first vertex sits at the tail
// port and whose last vertex sits at the head port.
#include <vector>

#include "DiagramComponent.h"

class DiagramLink : public DiagramComponent {
public:
    DiagramLink() = default;
    ~DiagramLink() override;

    // Joins the link to its two ports: both are marked connected and the
    // vertices are laid out by Route. Returns false when a port is missing.
    virtual bool Connect(DiagramPort* tail, DiagramPort* head);
    // Releases both ports (marked unconnected again). The destructor does not:
    // call this while both ends still exist.
    void Disconnect();
    DiagramPort* GetTailPort() const { return tail_; }
    DiagramPort* GetHeadPort() const { return head_; }

    const std::vector<DiagramPoint>& GetVertices() const { return vertices_; }
    void SetVertices(std::vector<DiagramPoint> vertices) { vertices_ = std::move(vertices); }
    size_t GetVertexCount() const { return vertices_.size(); }

    // Lays the vertices out between the two ports; the base draws a straight
    // line (two vertices). Returns false when it changed nothing.
    virtual bool Route();

    bool HasPosition() const override { return !vertices_.empty(); }
    DiagramRect GetBounds() const override;
    void MoveBy(int dx, int dy) override;

private:
    DiagramPort* tail_ = nullptr;
    DiagramPort* head_ = nullptr;
    std::vector<DiagramPoint> vertices_;
};
