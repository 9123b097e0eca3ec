// Project records of the diagram nodes: the node base and the group.
#include "CanComponent.h"
#include "CanGroup.h"

namespace {

// The program's parts of group and device records are only written to, and
// read from, archives attached to a file; an archive in memory (a copy of a
// node) carries the diagram part and the node base alone.
bool HasFile(const CArchive& ar) { return !ar.GetFilePath().empty(); }

}  // namespace

void CCanComponent::Serialize(CArchive& ar)
{
    DiagramSymbol::Serialize(ar);
    if (ar.IsStoring()) {
        ar << DWORD{0} << static_cast<DWORD>(m_configured == 1 ? 1 : 0);
    } else {
        DWORD reserved = 0;
        DWORD configured = 0;
        ar >> reserved >> configured;
        m_configured = configured == 1 ? 1 : 0;
    }
}

void CCanGroup::Serialize(CArchive& ar)
{
    CCanComponent::Serialize(ar);
    if (!HasFile(ar)) return;
    if (ar.IsStoring()) {
        ar << DWORD{0} << m_name << m_comment;
    } else {
        DWORD reserved = 0;
        ar >> reserved >> m_name >> m_comment;
    }
}
