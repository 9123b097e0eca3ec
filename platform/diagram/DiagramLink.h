#pragma once
// A link between two ports: a polyline whose first vertex sits at the tail
// port and whose last vertex sits at the head port. The polyline is the
// link's shape, a separate object so that a program can lay links out its
// own way.
#include <memory>
#include <vector>

#include "DiagramComponent.h"

class DiagramModel;

// The vertices of a link and how they are laid out between its ports.
class DiagramLinkShape : public CObject {
    DECLARE_SERIAL(DiagramLinkShape)

public:
    DiagramLinkShape() = default;
    ~DiagramLinkShape() override = default;

    const std::vector<DiagramPoint>& GetVertices() const { return vertices_; }
    void SetVertices(std::vector<DiagramPoint> vertices) { vertices_ = std::move(vertices); }
    size_t GetVertexCount() const { return vertices_.size(); }
    void AddVertex(DiagramPoint p) { vertices_.push_back(p); }
    // Sets vertex i; nothing happens when there is no such vertex.
    void SetVertex(size_t i, DiagramPoint p)
    {
        if (i < vertices_.size()) vertices_[i] = p;
    }

    // Lays the vertices out between the two ports. A null port keeps that
    // end where it is. The base draws a straight line; returns 0 when it
    // changed nothing.
    virtual int Route(DiagramPort* tail, DiagramPort* head);

    void Serialize(CArchive& ar) override;

private:
    std::vector<DiagramPoint> vertices_;
};

class DiagramLink : public DiagramComponent {
    DECLARE_SERIAL(DiagramLink)

public:
    DiagramLink();
    ~DiagramLink() override;

    // Joins the link to its two ports and announces each by OnPortConnected.
    // Returns false when a port is missing.
    virtual bool Connect(DiagramPort* tail, DiagramPort* head);
    // Notification that port was joined to the link: the base marks it
    // connected and lays the link out.
    virtual void OnPortConnected(DiagramPort* port);
    // Releases both ports (marked unconnected again). The destructor does not:
    // call this while both ends still exist.
    void Disconnect();
    DiagramPort* GetTailPort() const { return tail_; }
    DiagramPort* GetHeadPort() const { return head_; }

    // The shape; a link always has one. Setting null puts a plain one back.
    DiagramLinkShape* GetShape() const { return shape_.get(); }
    void SetShape(std::unique_ptr<DiagramLinkShape> shape);

    const std::vector<DiagramPoint>& GetVertices() const { return shape_->GetVertices(); }
    void SetVertices(std::vector<DiagramPoint> vertices) { shape_->SetVertices(std::move(vertices)); }
    size_t GetVertexCount() const { return shape_->GetVertexCount(); }

    // Lays the vertices out between the two ports through the shape.
    // Returns false when a port is missing or nothing changed.
    virtual bool Route();

    bool HasPosition() const override { return GetVertexCount() != 0; }
    DiagramRect GetBounds() const override;
    void MoveBy(int dx, int dy) override;

    // The record names each end by the id of the port's owner in the model
    // and the port's number; after the model has read all its components it
    // joins the ends again. Returns false when an end names a component or
    // port that does not exist.
    void Serialize(CArchive& ar) override;
    bool ResolvePorts(const DiagramModel& model);

private:
    struct PortRef {
        int ownerId = 0;  // 0: no port
        DWORD port = 0;
    };

    DiagramPort* tail_ = nullptr;
    DiagramPort* head_ = nullptr;
    std::unique_ptr<DiagramLinkShape> shape_;
    PortRef tailRef_;
    PortRef headRef_;
};
