/*
 * Turns a device's export data into bytes and names: a little-endian configuration stream and a CR
 * LF text listing built from the same CONS_ASCII records, export file names taken from the project
 * path, and the PLC block image. The block image is appended field by field into one vector in a
 * fixed order. Its CRC slot is written as zero and filled only once the whole image exists,
 * trailer trimming included. The date and time helpers produce the values BlockFileContent carries
 * into the header. The put helpers append low byte or high byte first and keep only the low 16 or
 * 32 bits of their argument.
 */
#include "BlockFile.h"

#include <algorithm>
#include <cstdio>

#include "Crc16.h"
#include "DeviceRecords.h"
#include "ExportPorts.h"
#include "WinCrt.h"

namespace {

void PutLe16(std::vector<BYTE>& out, DWORD value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

void PutLe32(std::vector<BYTE>& out, DWORD value)
{
    PutLe16(out, value);
    PutLe16(out, value >> 16);
}

void PutBe16(std::vector<BYTE>& out, DWORD value)
{
    out.push_back(static_cast<BYTE>(value >> 8));
    out.push_back(static_cast<BYTE>(value));
}

void PutBe32(std::vector<BYTE>& out, DWORD value)
{
    PutBe16(out, value >> 16);
    PutBe16(out, value);
}

void PutBytes(std::vector<BYTE>& out, std::initializer_list<BYTE> bytes) { out.insert(out.end(), bytes); }

// Byte i of a record's value (0 = least significant); zero past the 8 bytes
// the value holds.
BYTE ValueByte(const CONS_ASCII& record, int i)
{
    if (i < 4) return static_cast<BYTE>(record.valueLow >> (8 * i));
    if (i < 8) return static_cast<BYTE>(record.valueHigh >> (8 * (i - 4)));
    return 0;
}

// Days from 1970-01-01 to a proleptic Gregorian date.
long DaysFromCivil(int year, int month, int day)
{
    // Counting years from March puts the leap day at the end of the year, so doy is the day within
    // that March-based year. Era groups 400-year cycles of 146097 days, and the final offset makes
    // 1970-01-01 return 0.
    year -= month <= 2 ? 1 : 0;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yoe = year - era * 400;
    const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr char kAuthor[] = "Dorvane";

}  // namespace

// ---- configuration stream and listing ---------------------------------------

std::vector<BYTE> BuildConfigStream(const ConsAsciiList& records, BYTE nodeByte)
{
    // The stream header takes 12 bytes (2 magic, 4 length, node byte, 0xFF, 4 count), and each
    // record takes 7 bytes ahead of its value bytes. One record of length 4 gives 23 bytes and a
    // length field of 15.
    std::size_t size = 12;
    for (const CONS_ASCII& record : records) size += 7 + record.length;

    std::vector<BYTE> stream;
    stream.reserve(size);
    stream.push_back('M');
    stream.push_back('A');
    PutLe32(stream, static_cast<DWORD>(size - 8));
    stream.push_back(nodeByte);
    stream.push_back(0xFF);
    PutLe32(stream, static_cast<DWORD>(records.size()));
    for (const CONS_ASCII& record : records) {
        PutLe16(stream, record.index);
        stream.push_back(record.subIndex);
        stream.push_back(record.length);
        PutBytes(stream, {0, 0, 0});
        // For a length above 8, ValueByte gives zeros, so each record still carries exactly length
        // value bytes and the stream matches the reserved size.
        for (int i = 0; i < record.length; ++i) stream.push_back(ValueByte(record, i));
    }
    return stream;
}

std::string FormatListingBlock(int nodeId, const ConsAsciiList& records)
{
    char line[64];
    std::string text;
    std::snprintf(line, sizeof line, "Node=%i\r\n", nodeId);
    text += line;
    std::snprintf(line, sizeof line, " ObjCount=%i\r\n", static_cast<int>(records.size()));
    text += line;
    for (const CONS_ASCII& record : records) {
        // Only the low byte of dataType is printed; the value follows as hex digits after the
        // literal 0x.
        std::snprintf(line, sizeof line, " 0x%04X %02X %i/%i  0x", record.index, record.subIndex,
                      static_cast<int>(record.dataType & 0xFF), static_cast<int>(record.length));
        text += line;
        // Bytes go most significant first and stop at 8: length 2 with valueLow 0x1234 prints
        // 1234, and length 0 prints none.
        for (int i = std::min<int>(record.length, 8) - 1; i >= 0; --i) {
            std::snprintf(line, sizeof line, "%02X", ValueByte(record, i));
            text += line;
        }
        text += "\r\n";
    }
    text += " \r\n";
    return text;
}

// ---- file names -------------------------------------------------------------

std::string ExportFileStem(const std::string& projectPath)
{
    const std::size_t nameStart = projectPath.find_last_of("\\/");
    const std::size_t dot = projectPath.rfind('.');
    // A dot before the last separator belongs to a folder, so C:\a.b\plant stays whole while
    // plant.dvx becomes plant.
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart)) return projectPath;
    return projectPath.substr(0, dot);
}

std::string BlockFileName(const std::string& projectPath, int nodeId, bool master)
{
    return ExportFileStem(projectPath) + "_" + std::to_string(nodeId) + "_" + (master ? "_ms" : "_slv") + ".wld";
}

// ---- PLC block file ---------------------------------------------------------

bool BlockLengthsFit(std::size_t payloadLength, std::size_t partnerCount)
{
    // A payload of 5 bytes counts as 6 because BuildBlockImage pads the data block to an even
    // length.
    const std::size_t rounded = payloadLength + (payloadLength & 1);
    // The header's R + S + 40 is the largest of the 16-bit lengths.
    return rounded + partnerCount + 40 <= 0xFFFF;
}

std::string BlockNameField(const std::string& text)
{
    std::string name = text;
    const std::size_t slash = name.rfind('\\');
    // Only a backslash ends a folder here; C:\x\Controller.prj gives the field Controll.
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    if (name.size() > 8) name.resize(8);
    return name;
}

BYTE BlockVersionByte(const std::string& versionText)
{
    const std::size_t first = versionText.find('.');
    const std::size_t last = versionText.rfind('.');
    // Text without a dot reads whole as the major with minor 0 (4 gives 64), and 1.2.5 takes 1 and
    // 5 (21). The sum is cut to its low 8 bits.
    const LONG major = wincrt::AtoI(versionText.substr(0, first));
    const LONG minor = last == std::string::npos ? 0 : wincrt::AtoI(versionText.substr(last + 1));
    return static_cast<BYTE>(major * 16 + minor);
}

WORD BlockDate(const LocalDateTime& time)
{
    // Both dates count from 1970, so their difference is days since 1984-01-01: 1984-01-02 gives
    // 1, and dates past the 16-bit range wrap.
    return static_cast<WORD>(DaysFromCivil(time.year, time.month, time.day) - DaysFromCivil(1984, 1, 1));
}

DWORD BlockTimeOfDay(const LocalDateTime& time)
{
    // 12:00:00 gives 43200000.
    return static_cast<DWORD>((time.hour * 3600 + time.minute * 60 + time.second) * 1000);
}

std::vector<BYTE> BuildBlockImage(const PlcParams& plc, const BlockFileContent& content)
{
    const DWORD payloadLength = static_cast<DWORD>(content.payload.size());
    const DWORD r = payloadLength + (payloadLength & 1);  // payload rounded up to even
    const DWORD s = static_cast<DWORD>(content.partners.size());
    // Slot 3 gives block number 2003, written big-endian in the header and little-endian in the
    // trailer.
    const WORD blockNumber = static_cast<WORD>(2000 + plc.Default_SlotNumber);

    std::vector<BYTE> image;
    // Reserves the largest size; the trailer may end one byte shorter.
    image.reserve(kBlockHeaderSize + kBlockDeviceRecordSize + 2 + r + 2 + s + kBlockTrailerSize);

    // Header.
    PutBytes(image, {0x70, 0x70, 0x01, 0x01, 0x05, 0x0A});
    PutBe16(image, blockNumber);
    // Rounds r + s + 200 up to even: r = 10 and s = 3 give 214.
    PutBe32(image, (r + s + 200 + 1) & ~1u);
    PutBe32(image, 0);
    PutBe32(image, content.timeOfDayMs);
    PutBe16(image, content.date);
    PutBe32(image, content.timeOfDayMs);
    PutBe16(image, content.date);
    PutBe16(image, 0x0058);
    PutBe32(image, 0);
    // Truncated to 16 bits; BlockLengthsFit is what keeps r + s + 40 within them.
    PutBe16(image, r + s + 40);

    // Device record; the CRC goes in last.
    PutBe16(image, static_cast<DWORD>(kBlockDeviceRecordSize));
    image.push_back(static_cast<BYTE>(plc.Default_SlotNumber));
    image.push_back(content.master ? 1 : 0);
    PutBe32(image, static_cast<DWORD>(plc.DeviceProfile));
    image.push_back(static_cast<BYTE>(content.nodeId));
    image.push_back(static_cast<BYTE>(content.baudRate));
    PutBe16(image, static_cast<DWORD>(plc.Default_InAddr6000));
    PutBytes(image, {static_cast<BYTE>(plc.Default_InBlocks6000), 0});
    PutBe16(image, static_cast<DWORD>(plc.Default_OutAddr6000));
    PutBytes(image, {static_cast<BYTE>(plc.Default_OutBlocks6000), 0});
    PutBe16(image, static_cast<DWORD>(plc.Default_InAddrA000));
    PutBytes(image, {static_cast<BYTE>(plc.Default_InBlocksA000), 0});
    PutBe16(image, static_cast<DWORD>(plc.Default_OutAddrA000));
    image.push_back(static_cast<BYTE>(plc.Default_OutBlocksA000));
    image.push_back(static_cast<BYTE>(plc.PLCStopBehavior));
    image.push_back(static_cast<BYTE>(plc.SlaveBreakBehavior));
    image.push_back(plc.Diagnostic != 0 ? 1 : 0);
    image.push_back(plc.CANopenState != 0 ? 1 : 0);
    image.push_back(plc.SlaveFailRecovery != 0 ? 1 : 0);
    image.push_back(plc.ErrorControl != 0 ? 1 : 0);
    image.push_back(plc.EmergencyTelegram != 0 ? 1 : 0);
    PutLe16(image, plc.MessageWindow);
    // These two bytes sit at record offset 34, and so at kBlockCrcOffset. They stay zero until the
    // CRC over the finished image replaces them.
    PutBe16(image, 0);

    // Data block.
    PutBe16(image, r + 2);
    // The data block's length field counts itself (r + 2) and the even-padded payload; the zero
    // byte pushed next supplies the pad.
    image.insert(image.end(), content.payload.begin(), content.payload.end());
    if (payloadLength & 1) image.push_back(0);

    // Partner block.
    PutBe16(image, s + 2);
    // Partner bytes are copied unpadded, and their length field holds s + 2.
    image.insert(image.end(), content.partners.begin(), content.partners.end());

    // Trailer.
    image.push_back(0x05);
    PutLe16(image, blockNumber);
    PutBytes(image, {0x50, 0x00, 0x00, 0x00});
    PutBytes(image, {0x11, 0x04, 0x03, 0x11, 0x04, 0x17, 0x04, 0x04, 0x02, 0x04, 0x02, 0x04, 0x06, 0x04, 0x02});
    for (int i = 0; i < 4; ++i) PutBytes(image, {0x04, 0x02, 0x04, 0x04});
    for (int i = 0; i < 8; ++i) PutBytes(image, {0x04, 0x02});
    PutBytes(image, {0x04, 0x04, 0x04, 0x04, 0x04, 0x11, 0x04, 0x02, 0x04, 0x04, 0x10, 0x04, 0x01, 0x00, 0x00});
    // The trailer's lengths are r - 1 and s - 1, low byte first; with no partners, s - 1 wraps and
    // its field reads FF FF.
    PutLe16(image, r - 1);
    PutBytes(image, {0x02, 0x04, 0x11, 0x04, 0x02, 0x04, 0x04, 0x10, 0x04, 0x01, 0x00, 0x00});
    PutLe16(image, s - 1);
    PutBytes(image, {0x02, 0x04, 0x00});
    // sizeof counts the terminating zero, so the text goes in with one zero byte after it,
    // followed by eight more.
    image.insert(image.end(), kAuthor, kAuthor + sizeof kAuthor);
    image.insert(image.end(), 8, 0);
    // The name field is exactly 8 bytes: longer names are cut and shorter ones padded with zero
    // bytes.
    std::string name = content.name.substr(0, 8);
    name.resize(8, '\0');
    image.insert(image.end(), name.begin(), name.end());
    PutBytes(image, {content.version, 0x00, 0x11, 0x4F});
    image.insert(image.end(), 8, 0);

    // The trailer loses its last byte when R plus S with its bytes swapped is
    // odd, which happens for a partner count with an odd high byte.
    if (((r + SwapWord(static_cast<WORD>(s))) & 1) != 0) image.pop_back();

    // The CRC starts from 0 and covers every byte kept, with the CRC slot still zero, and is
    // stored high byte first. With s = 256 the trailer was shortened before this (r plus the
    // swapped 1 is odd); with s = 3 it was not.
    const WORD crc = Crc16Update(image.data(), static_cast<int>(image.size()), 0);
    image[kBlockCrcOffset] = static_cast<BYTE>(crc >> 8);
    image[kBlockCrcOffset + 1] = static_cast<BYTE>(crc);
    return image;
}
