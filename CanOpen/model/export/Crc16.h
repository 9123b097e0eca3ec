#pragma once
// Block checksum and byte order of the PLC block file: the table-driven
// CRC-16 (reflected polynomial 0xA001, no final XOR; with initial value 0 the
// common CRC-16/ARC) and the swaps that turn little-endian values into the
// block's big-endian fields.
#include "WinTypes.h"

// The CRC of count bytes starting from initial. A count of 0 or less, or no
// data, returns initial unchanged.
WORD Crc16Update(const BYTE* data, int count, WORD initial);

// The two bytes exchanged.
WORD SwapWord(WORD value);

// The four bytes in reverse order.
DWORD SwapDWord(DWORD value);
