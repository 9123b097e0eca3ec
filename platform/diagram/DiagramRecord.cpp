// Records of the diagram's components in a project archive.
//
// Every record starts with the component part, written by
// DiagramComponent::Serialize (integers little-endian, signed values as their
// 32-bit pattern, texts as archive strings):
//
//   DWORD    record version, 1
//   DWORD    id in the model's component table (0: none)
//   DWORD    child number
//   CString  name
//   BYTE     1 when the component has bounds of its own
//   4 DWORD  bounds: left, top, right, bottom
//   BYTE     1 when the component has been attached to a container
//   DWORD    port count, then per port: DWORD x offset, DWORD y offset,
//            BYTE 1 while no link is connected to it
//   DWORD    child count, then every child as an archive object (class tag
//            and the child's own record)
//
// What each class adds after the component part:
//
//   DiagramSymbol     DWORD symbol resource id
//   DiagramLabel      CString text; DWORD control point; DWORD x offset,
//                     DWORD y offset; then the line, font and fill style,
//                     each BYTE 1 when present followed by its values:
//                     line DWORD width, DWORD colour; font DWORD point size,
//                     CString face; fill DWORD fill setting, BYTE transparent,
//                     DWORD colour
//   DiagramImage      DWORD bitmap id; CString file path; DWORD transparent
//                     colour; BYTE 1 when the picture loaded
//   DiagramLink       tail end, then head end, each DWORD id of the port's
//                     owner in the model (0: no port) and DWORD port number;
//                     then the shape as an archive object
//   DiagramLinkShape  DWORD record version, 1; DWORD vertex count, then per
//                     vertex DWORD x, DWORD y (the shape has no component
//                     part: it is not a component)
//   DiagramModel      after its component part (its children are the
//                     top-level components): DWORD next generated id,
//                     DWORD logical width, DWORD logical height
//
// Children and shapes are always new objects in the archive: a record that
// points back at an object read before is damaged and refused, so no
// component can end up owned twice.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "DiagramComponent.h"
#include "DiagramLink.h"
#include "DiagramModel.h"
#include "DiagramStyle.h"

IMPLEMENT_SERIAL(DiagramComponent, 1)
IMPLEMENT_SERIAL(DiagramSymbol, 1)
IMPLEMENT_SERIAL(DiagramLabel, 1)
IMPLEMENT_SERIAL(DiagramImage, 1)
IMPLEMENT_SERIAL(DiagramLinkShape, 1)
IMPLEMENT_SERIAL(DiagramLink, 1)
IMPLEMENT_SERIAL(DiagramModel, 1)

namespace {

constexpr DWORD kRecordVersion = 1;
// Smallest port: two offsets and the flag.
constexpr size_t kPortSize = 9;
// Smallest archive object: its tag.
constexpr size_t kObjectSize = 2;
// A diagram nests a few levels (model, node, the node's picture and labels).
// Deeper records are damaged; reading them on would exhaust the stack.
constexpr int kMaxNesting = 32;
thread_local int g_nesting = 0;

// Counts the component records being read inside each other.
class NestingGuard {
public:
    NestingGuard();
    ~NestingGuard() { --g_nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

[[noreturn]] void Damaged(const std::string& what)
{
    throw ArchiveError(ArchiveError::Kind::BadData, "damaged diagram record: " + what);
}

void WriteInt(CArchive& ar, int value) { ar << static_cast<DWORD>(value); }

int ReadInt(CArchive& ar)
{
    DWORD value = 0;
    ar >> value;
    return static_cast<int>(value);
}

bool ReadFlag(CArchive& ar)
{
    BYTE value = 0;
    ar >> value;
    return value != 0;
}

void ReadVersion(CArchive& ar, const char* what)
{
    DWORD version = 0;
    ar >> version;
    if (version != kRecordVersion) Damaged(std::string("unknown ") + what + " record version " + std::to_string(version));
}

// True when the next archive tag brings a new object (a class tag follows),
// false for a null tag or a reference to an object read before. Too few
// bytes count as new: reading the object then reports the end of the data.
bool NextIsNewObject(const CArchive& ar)
{
    if (ar.Remaining() < 2) return true;
    const std::vector<BYTE>& bytes = ar.Bytes();
    const size_t p = ar.Position();
    const WORD tag = static_cast<WORD>(bytes[p] | bytes[p + 1] << 8);
    if (tag == 0x7FFF) {
        if (ar.Remaining() < 6) return true;
        return (bytes[p + 5] & 0x80) != 0;
    }
    return (tag & 0x8000) != 0;
}

// Reads an object that must be new and of class T; the caller owns it.
template <class T>
std::unique_ptr<T> ReadNewObject(CArchive& ar, const char* what)
{
    if (!NextIsNewObject(ar)) Damaged(std::string(what) + " missing or shared");
    std::unique_ptr<CObject> object(ar.ReadObject());
    T* typed = dynamic_cast<T*>(object.get());
    if (typed == nullptr) Damaged(std::string(what) + " of the wrong class");
    object.release();
    return std::unique_ptr<T>(typed);
}

NestingGuard::NestingGuard()
{
    if (g_nesting >= kMaxNesting) Damaged("components nested too deep");
    ++g_nesting;
}

template <class T, class Fill>
void ReadStyle(CArchive& ar, Fill fill, void (DiagramLabel::*set)(T*), DiagramLabel& label)
{
    if (!ReadFlag(ar)) {
        (label.*set)(nullptr);
        return;
    }
    T* style = new T;
    try {
        fill(*style);
    } catch (...) {
        style->Release();
        throw;
    }
    (label.*set)(style);
    style->Release();  // the label keeps its own reference
}

}  // namespace

// ---- component -----------------------------------------------------------

void DiagramComponent::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kRecordVersion;
        WriteInt(ar, id_);
        WriteInt(ar, childNumber_);
        ar << name_;
        ar << static_cast<BYTE>(hasPosition_ ? 1 : 0);
        WriteInt(ar, bounds_.left);
        WriteInt(ar, bounds_.top);
        WriteInt(ar, bounds_.right);
        WriteInt(ar, bounds_.bottom);
        ar << static_cast<BYTE>(attached_ ? 1 : 0);
        ar << static_cast<DWORD>(ports_.size());
        for (const auto& port : ports_) {
            WriteInt(ar, port->GetOffset().x);
            WriteInt(ar, port->GetOffset().y);
            ar << static_cast<BYTE>(port->IsUnconnected() ? 1 : 0);
        }
        ar << static_cast<DWORD>(children_.size());
        for (const auto& child : children_) ar.WriteObject(child.get());
        return;
    }

    // Read everything first and take it over at the end, so a damaged record
    // leaves the component as it was.
    const NestingGuard nesting;
    ReadVersion(ar, "component");
    const int id = ReadInt(ar);
    const int childNumber = ReadInt(ar);
    std::string name;
    ar >> name;
    const bool hasPosition = ReadFlag(ar);
    DiagramRect bounds;
    bounds.left = ReadInt(ar);
    bounds.top = ReadInt(ar);
    bounds.right = ReadInt(ar);
    bounds.bottom = ReadInt(ar);
    const bool attached = ReadFlag(ar);

    DWORD portCount = 0;
    ar >> portCount;
    ar.CheckCount(portCount, kPortSize);
    std::vector<std::unique_ptr<DiagramPort>> ports;
    ports.reserve(portCount);
    for (DWORD i = 0; i < portCount; ++i) {
        DiagramPoint offset;
        offset.x = ReadInt(ar);
        offset.y = ReadInt(ar);
        ports.push_back(std::make_unique<DiagramPort>(this, offset));
        ports.back()->SetUnconnected(ReadFlag(ar));
    }

    DWORD childCount = 0;
    ar >> childCount;
    ar.CheckCount(childCount, kObjectSize);
    std::vector<std::unique_ptr<DiagramComponent>> children;
    children.reserve(childCount);
    for (DWORD i = 0; i < childCount; ++i) {
        std::unique_ptr<DiagramComponent> child = ReadNewObject<DiagramComponent>(ar, "child component");
        if (child->IsModel()) Damaged("a diagram inside a component");
        child->parent_ = this;
        children.push_back(std::move(child));
    }

    id_ = id;
    childNumber_ = childNumber;
    name_ = std::move(name);
    hasPosition_ = hasPosition;
    bounds_ = bounds;
    attached_ = attached;
    ports_.swap(ports);
    children_.swap(children);
}

void DiagramComponent::SwapChildren(DiagramComponent& other)
{
    children_.swap(other.children_);
    for (auto& child : children_) child->parent_ = this;
    for (auto& child : other.children_) child->parent_ = &other;
}

// ---- symbol, label, image --------------------------------------------------

void DiagramSymbol::Serialize(CArchive& ar)
{
    DiagramComponent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(symbolId_);
    } else {
        DWORD id = 0;
        ar >> id;
        symbolId_ = id;
    }
}

void DiagramLabel::Serialize(CArchive& ar)
{
    DiagramComponent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << text_;
        WriteInt(ar, controlPoint_);
        WriteInt(ar, offset_.x);
        WriteInt(ar, offset_.y);
        ar << static_cast<BYTE>(line_ ? 1 : 0);
        if (line_) {
            WriteInt(ar, line_->width);
            ar << line_->color;
        }
        ar << static_cast<BYTE>(font_ ? 1 : 0);
        if (font_) {
            WriteInt(ar, font_->pointSize);
            ar << font_->face;
        }
        ar << static_cast<BYTE>(fill_ ? 1 : 0);
        if (fill_) {
            WriteInt(ar, fill_->fillSetting);
            ar << static_cast<BYTE>(fill_->transparent ? 1 : 0);
            ar << fill_->color;
        }
        return;
    }
    ar >> text_;
    controlPoint_ = ReadInt(ar);
    offset_.x = ReadInt(ar);
    offset_.y = ReadInt(ar);
    ReadStyle<DiagramLineStyle>(
        ar,
        [&ar](DiagramLineStyle& s) {
            s.width = ReadInt(ar);
            ar >> s.color;
        },
        &DiagramLabel::SetLineStyle, *this);
    ReadStyle<DiagramFontStyle>(
        ar,
        [&ar](DiagramFontStyle& s) {
            s.pointSize = ReadInt(ar);
            ar >> s.face;
        },
        &DiagramLabel::SetFontStyle, *this);
    ReadStyle<DiagramFillStyle>(
        ar,
        [&ar](DiagramFillStyle& s) {
            s.fillSetting = ReadInt(ar);
            s.transparent = ReadFlag(ar);
            ar >> s.color;
        },
        &DiagramLabel::SetFillStyle, *this);
}

void DiagramImage::Serialize(CArchive& ar)
{
    DiagramComponent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(bitmapId_) << filePath_ << transparent_ << static_cast<BYTE>(loaded_ ? 1 : 0);
    } else {
        DWORD bitmapId = 0;
        ar >> bitmapId >> filePath_ >> transparent_;
        bitmapId_ = bitmapId;
        loaded_ = ReadFlag(ar);
    }
}

// ---- links -----------------------------------------------------------------

void DiagramLinkShape::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kRecordVersion << static_cast<DWORD>(vertices_.size());
        for (const DiagramPoint& p : vertices_) {
            WriteInt(ar, p.x);
            WriteInt(ar, p.y);
        }
        return;
    }
    ReadVersion(ar, "link shape");
    DWORD count = 0;
    ar >> count;
    ar.CheckCount(count, 8);
    std::vector<DiagramPoint> vertices(count);
    for (DiagramPoint& p : vertices) {
        p.x = ReadInt(ar);
        p.y = ReadInt(ar);
    }
    vertices_.swap(vertices);
}

namespace {

void WritePortRef(CArchive& ar, const DiagramPort* port)
{
    const DiagramComponent* owner = port ? port->GetOwner() : nullptr;
    DWORD number = 0;
    if (owner) {
        while (number < owner->GetPortCount() && owner->GetPort(number) != port) ++number;
    }
    WriteInt(ar, owner ? owner->GetId() : 0);
    ar << number;
}

}  // namespace

void DiagramLink::Serialize(CArchive& ar)
{
    DiagramComponent::Serialize(ar);
    if (ar.IsStoring()) {
        WritePortRef(ar, tail_);
        WritePortRef(ar, head_);
        ar.WriteObject(shape_.get());
        return;
    }
    PortRef tail;
    PortRef head;
    tail.ownerId = ReadInt(ar);
    ar >> tail.port;
    head.ownerId = ReadInt(ar);
    ar >> head.port;
    std::unique_ptr<DiagramLinkShape> shape = ReadNewObject<DiagramLinkShape>(ar, "link shape");
    shape_ = std::move(shape);
    tailRef_ = tail;
    headRef_ = head;
    // The ends are joined once the model has read every component.
    tail_ = head_ = nullptr;
}

bool DiagramLink::ResolvePorts(const DiagramModel& model)
{
    auto resolve = [&model](const PortRef& ref, DiagramPort*& port) {
        port = nullptr;
        if (ref.ownerId == 0) return true;
        const DiagramComponent* owner = model.FindComponent(ref.ownerId);
        if (owner == nullptr || ref.port >= owner->GetPortCount()) return false;
        port = owner->GetPort(ref.port);
        return true;
    };
    DiagramPort* tail = nullptr;
    DiagramPort* head = nullptr;
    if (!resolve(tailRef_, tail) || !resolve(headRef_, head)) return false;
    tail_ = tail;
    head_ = head;
    // A port a link ends at is connected, whatever an older file said of it.
    for (DiagramPort* port : {tail_, head_})
        if (port != nullptr) port->SetUnconnected(false);
    return true;
}

// ---- model -----------------------------------------------------------------

void DiagramModel::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        DiagramComponent::Serialize(ar);
        WriteInt(ar, nextId_);
        WriteInt(ar, size_.x);
        WriteInt(ar, size_.y);
        return;
    }

    // Into a model of its own first, so a damaged record changes nothing.
    DiagramModel loaded;
    loaded.DiagramComponent::Serialize(ar);
    const int nextId = ReadInt(ar);
    DiagramPoint size;
    size.x = ReadInt(ar);
    size.y = ReadInt(ar);

    for (const auto& child : loaded.Children()) {
        const int id = child->GetId();
        if (id == 0) Damaged("a component without id");
        if (loaded.table_.count(id) != 0) Damaged("two components under id " + std::to_string(id));
        loaded.table_[id] = child.get();
    }
    for (const auto& child : loaded.Children()) {
        if (auto* link = dynamic_cast<DiagramLink*>(child.get()); link && !link->ResolvePorts(loaded)) {
            Damaged("a link whose end does not exist");
        }
    }
    loaded.nextId_ = nextId < FIRST_GENERATED_ID ? FIRST_GENERATED_ID : nextId;
    loaded.size_ = size;

    SwapContents(loaded);
    SetName(loaded.GetName());
    SetId(loaded.GetId());
    if (loaded.DiagramComponent::HasPosition()) SetBounds(loaded.GetBounds());
}

void DiagramModel::SwapContents(DiagramModel& other)
{
    SwapChildren(other);
    table_.swap(other.table_);
    std::swap(nextId_, other.nextId_);
    std::swap(size_, other.size_);
}
