#pragma once
// What a PDO connection asks for, and the pair of objects a double click on
// the connection matrix asks to connect.
#include <vector>

#include "WinTypes.h"

class CCanPdo;

// The COB-ID (0 = let the network choose), the communication parameters
// every PDO of the connection gets, and the PDOs themselves: the producer
// first (or null), then the consumers.
struct PdoConnectRequest {
    DWORD cobId = 0;  // in: requested (0 = choose); out: the allocated one
    WORD inhibitTime = 0;       // communication sub-index 3
    WORD transmissionType = 0;  // communication sub-index 2
    WORD eventTimer = 0;        // communication sub-index 5
    int force29Bit = 0;         // nonzero: allocate a 29-bit COB-ID
    std::vector<CCanPdo*> pdos;
};

// One transmitted object and one received object. The PDO indexes may be
// filled in by the connection when it chooses or creates the PDOs.
struct PdoObjectConnection {
    DWORD rxNodeId = 0;
    DWORD rxPdoIndex = 0;  // communication index; the low 16 bits are used
    DWORD rxObject = 0;    // ObjDictKey of the received object
    DWORD txNodeId = 0;
    DWORD txPdoIndex = 0;
    DWORD txObject = 0;    // ObjDictKey of the transmitted object
};
