#pragma once
// What a PDO connection asks for: the COB-ID (0 = let the network choose),
// the communication parameters every PDO of the connection gets, and the
// PDOs themselves: the producer first (or null), then the consumers.
#include <vector>

#include "WinTypes.h"

class CCanPdo;

struct PdoConnectRequest {
    DWORD cobId = 0;  // in: requested (0 = choose); out: the allocated one
    WORD inhibitTime = 0;
    WORD transmissionType = 0;
    WORD eventTimer = 0;
    int force29Bit = 0;
    std::vector<CCanPdo*> pdos;
};
