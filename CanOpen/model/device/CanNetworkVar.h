#pragma once
// One [DynamicChannels] segment of a device: a range of object indexes in
// which the program creates network variables of one data type and access.
#include <string>

#include "Archive.h"
#include "WinTypes.h"

// A segment as read from the EDS file.
struct NetVarSegment {
    DWORD Type = 0;             // CiA data type
    DWORD Dir = 0xFFFFFFFFu;    // access code, -1 when unknown
    WORD RangeFrom = 0;
    WORD RangeTo = 0;
    WORD PPOffset = 0;
    BYTE PPOffset2 = 0;
    DWORD MaxCnt = 0;
    std::string MSpecific;
};

class CCanNetworkVar : public CObject {
public:
    CCanNetworkVar() = default;
    explicit CCanNetworkVar(const NetVarSegment& segment);
    ~CCanNetworkVar() override = default;

    // The key the device keeps the segment under: Type << 8 | Dir, 16 bits.
    WORD GetKey() const { return static_cast<WORD>((Type << 8) | Dir); }

    // The project record: DWORD reserved 0, Type, Dir, WORD RangeFrom,
    // RangeTo, PPOffset, BYTE PPOffset2, DWORD MaxCnt, MSpecific.
    void Serialize(CArchive& ar) override;

    DWORD Type = 0;
    DWORD Dir = 0xFFFFFFFFu;
    WORD RangeFrom = 0;
    WORD RangeTo = 0;
    WORD PPOffset = 0;
    BYTE PPOffset2 = 0;
    DWORD MaxCnt = 0;
    std::string MSpecific;
};
