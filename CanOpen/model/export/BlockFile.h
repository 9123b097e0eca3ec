#pragma once
// The bytes the configuration export writes, apart from the model that
// decides what goes into them:
//  - the records of a device's configuration (one object-dictionary write
//    each), the binary stream and the text-listing block made of them;
//  - the names of the export files, taken from the project file;
//  - the image of a PLC block file (".wld").
#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include "WinTypes.h"

struct LocalDateTime;
struct PlcParams;

// One object-dictionary write of a device's configuration.
struct CONS_ASCII {
    BYTE length = 0;  // value length in bytes
    BYTE subIndex = 0;
    WORD index = 0;
    DWORD valueLow = 0;  // the value: low DWORD, then high DWORD
    DWORD valueHigh = 0;
    DWORD dataType = 0;  // CAN_DATA_TYPE code
    DWORD writable = 0;
};

using ConsAsciiList = std::list<CONS_ASCII>;

// The listing and the stream file of one export while the devices add their
// parts; written when every device is done.
struct ExportFiles {
    std::string listing;       // <project>.asc
    std::vector<BYTE> stream;  // <project>.bin
    // Set when a file of the export (a block file included) was not written.
    bool failed = false;
};

// ---- configuration stream and listing ---------------------------------------

// Node byte of the NMT master in its configuration stream.
constexpr BYTE kMasterNodeByte = 0xFE;

// A device's binary configuration stream, little-endian: 'M', 'A', the
// stream's length - 8 (4 bytes), the node byte, 0xFF, the record count (4
// bytes), then per record: index (2), sub-index (1), length (1), three zero
// bytes and `length` value bytes, least significant first. The value holds 8
// bytes; a longer record carries zeros after them.
std::vector<BYTE> BuildConfigStream(const ConsAsciiList& records, BYTE nodeByte);

// A device's block of the text listing, lines ended by CR LF: "Node=",
// " ObjCount=", one line per record with its value most significant byte
// first (at most 8 bytes), and a closing " ".
std::string FormatListingBlock(int nodeId, const ConsAsciiList& records);

// ---- file names -------------------------------------------------------------

// The project path without the extension of its file name. Only the file
// name's own dot counts: a dot in a folder name is part of the folder.
std::string ExportFileStem(const std::string& projectPath);

// The PLC block file of a device: stem, "_", node id, "_", then "_ms" for
// the NMT master or "_slv", and ".wld" (plant_5__slv.wld for node 5 of
// plant.dvx).
std::string BlockFileName(const std::string& projectPath, int nodeId, bool master);

// ---- PLC block file ---------------------------------------------------------

// What a block file is made of besides the device's PLC parameters.
struct BlockFileContent {
    bool master = false;
    int nodeId = 0;
    DWORD baudRate = 0;        // the network's baud-rate code
    DWORD timeOfDayMs = 0;     // milliseconds since local midnight
    WORD date = 0;             // days since 1984-01-01
    BYTE version = 0;          // major * 16 + minor
    std::string name;          // trailer name field, at most 8 characters
    std::vector<BYTE> payload;
    std::vector<BYTE> partners;  // one node id per PDO: receive, then transmit
};

// Length of the block header, device record and full trailer.
constexpr std::size_t kBlockHeaderSize = 36;
constexpr std::size_t kBlockDeviceRecordSize = 36;
constexpr std::size_t kBlockTrailerSize = 124;
// Offset of the CRC in the whole image (device record offset 34).
constexpr std::size_t kBlockCrcOffset = kBlockHeaderSize + 34;

// The whole block file: header, device record (with the CRC-16 over the
// whole image, big-endian), data block, partner block and trailer. Multi-byte
// numbers are big-endian except the message window and the trailer's block
// number and lengths. The payload's and partner table's lengths must fit the
// 16-bit length fields (BlockLengthsFit).
std::vector<BYTE> BuildBlockImage(const PlcParams& plc, const BlockFileContent& content);

// Whether a payload of payloadLength bytes and a partner table of
// partnerCount bytes fit the block's 16-bit length fields.
bool BlockLengthsFit(std::size_t payloadLength, std::size_t partnerCount);

// The trailer's name field made from text: what follows its last backslash,
// cut before its last ".", at most 8 characters.
std::string BlockNameField(const std::string& text);

// Version byte of a "major.minor" text: the number before the first "." times
// 16 plus the number after the last ".".
BYTE BlockVersionByte(const std::string& versionText);

// Days since 1984-01-01 and milliseconds since midnight of a local time.
WORD BlockDate(const LocalDateTime& time);
DWORD BlockTimeOfDay(const LocalDateTime& time);
