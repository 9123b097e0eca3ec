#pragma once
// A group node: a named box (a programmable controller by default) next to
// which its member devices are laid out in a row.
#include <string>

#include "CanComponent.h"

class CCanDevice;

class CCanGroup : public CCanComponent {
    DECLARE_SERIAL(CCanGroup)

public:
    // withDefaults gives the name "TARN PLC", the comment " " and marks the
    // group configured.
    explicit CCanGroup(BYTE noInit = 1, BOOL withDefaults = FALSE);
    ~CCanGroup() override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetComment() const { return m_comment; }
    void SetComment(const std::string& comment) { m_comment = comment; }

    // Loads the group's symbol and picture and labels it with its name.
    void OnAttach(DiagramComponent* container) override;
    // Redraws the group after laying out all its members.
    void Refresh() override;

    // The node record, then (only in an archive attached to a file) DWORD
    // reserved 0, the name and the comment.
    void Serialize(CArchive& ar) override;

    // Moves member devices next to the group: the first with its top-left
    // corner at the group's bottom-right corner, each further one to the
    // right by twice the width of the one before. With a device, only that
    // device moves (to the place a full layout would give it). The link of
    // every moved device is routed again, so it still meets both ports.
    void LayoutGroupMembers(CCanDevice* device);

private:
    std::string m_name;
    std::string m_comment;
};
