/*
 * Copies a dynamic-channel segment read from the EDS into a network variable and writes or reads
 * its record in one order for both directions.
 */
#include "CanNetworkVar.h"

CCanNetworkVar::CCanNetworkVar(const NetVarSegment& segment)
    : Type(segment.Type),
      Dir(segment.Dir),
      RangeFrom(segment.RangeFrom),
      RangeTo(segment.RangeTo),
      PPOffset(segment.PPOffset),
      PPOffset2(segment.PPOffset2),
      MaxCnt(segment.MaxCnt),
      MSpecific(segment.MSpecific)
{
}

void CCanNetworkVar::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // A reserved DWORD 0 leads the record; reading discards it.
        ar << DWORD{0} << Type << Dir << RangeFrom << RangeTo << PPOffset << PPOffset2 << MaxCnt << MSpecific;
    } else {
        DWORD reserved = 0;
        ar >> reserved >> Type >> Dir >> RangeFrom >> RangeTo >> PPOffset >> PPOffset2 >> MaxCnt >> MSpecific;
    }
}
