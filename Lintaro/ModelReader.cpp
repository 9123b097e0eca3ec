// Reading a module description file (GSD syntax) into the model: header
// keywords, text lists, parameter definitions and modules. Everything else in
// the file is ignored.
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include "CanTypes.h"
#include "GsdText.h"
#include "Model.h"

using lintaro::StartsWith;

namespace {

// Offsets in the reference table are 16 bits wide, so no module can use more
// bytes than this; a longer length line is not a usable length.
constexpr int kMaxModuleBytes = 0x10000;
// Modules are numbered by 16 bits: a file cannot hold more than this.
constexpr int kMaxModules = 0x10000;
// Bit fields lie within one byte.
constexpr int kLastBit = 7;

struct HeaderKeyword {
    const char* keyword;
    int ModuleFileHeader::*number;
    std::string ModuleFileHeader::*text;
};

// In the order they are tried; the first that matches takes the line.
const HeaderKeyword kHeaderKeywords[] = {
    {"GSD_Revision", &ModuleFileHeader::gsdRevision, nullptr},
    {"Ident_Number", &ModuleFileHeader::identNumber, nullptr},
    {"Protocol_Ident", &ModuleFileHeader::protocolIdent, nullptr},
    {"Station_Type", &ModuleFileHeader::stationType, nullptr},
    {"MaxTsdr_9.6", &ModuleFileHeader::maxTsdr9_6, nullptr},
    {"MaxTsdr_19.2", &ModuleFileHeader::maxTsdr19_2, nullptr},
    {"MaxTsdr_45.45", &ModuleFileHeader::maxTsdr45_45, nullptr},
    {"MaxTsdr_93.75", &ModuleFileHeader::maxTsdr93_75, nullptr},
    {"MaxTsdr_187.5", &ModuleFileHeader::maxTsdr187_5, nullptr},
    {"MaxTsdr_500", &ModuleFileHeader::maxTsdr500, nullptr},
    {"MaxTsdr_1.5M", &ModuleFileHeader::maxTsdr1_5M, nullptr},
    {"MaxTsdr_3M", &ModuleFileHeader::maxTsdr3M, nullptr},
    {"MaxTsdr_6M", &ModuleFileHeader::maxTsdr6M, nullptr},
    {"MaxTsdr_12M", &ModuleFileHeader::maxTsdr12M, nullptr},
    {"Redundancy", &ModuleFileHeader::redundancy, nullptr},
    {"Repeater_Ctrl_Sig", &ModuleFileHeader::repeaterCtrlSig, nullptr},
    {"24V_Pins", &ModuleFileHeader::pins24V, nullptr},
    {"Min_Slave_Intervall", &ModuleFileHeader::minSlaveIntervall, nullptr},
    {"Modular_Station", &ModuleFileHeader::modularStation, nullptr},
    {"Max_Module", &ModuleFileHeader::maxModule, nullptr},
    {"Max_Input_Len", &ModuleFileHeader::maxInputLen, nullptr},
    {"Max_Output_Len", &ModuleFileHeader::maxOutputLen, nullptr},
    {"Max_Data_Len", &ModuleFileHeader::maxDataLen, nullptr},
    {"Fail_Safe", &ModuleFileHeader::failSafe, nullptr},
    {"Max_Diag_Data_Len", &ModuleFileHeader::maxDiagDataLen, nullptr},
    {"Modul_Offset", &ModuleFileHeader::modulOffset, nullptr},
    {"Max_User_Prm_Data_Len", &ModuleFileHeader::maxUserPrmDataLen, nullptr},
    {"Freeze_Mode_supp", &ModuleFileHeader::freezeModeSupp, nullptr},
    {"Sync_Mode_supp", &ModuleFileHeader::syncModeSupp, nullptr},
    {"Auto_Baud_supp", &ModuleFileHeader::autoBaudSupp, nullptr},
    {"Set_Slave_Add_supp", &ModuleFileHeader::setSlaveAddSupp, nullptr},
    {"FMS_supp", &ModuleFileHeader::fmsSupp, nullptr},
    {"9.6_supp", &ModuleFileHeader::supp9_6, nullptr},
    {"19.2_supp", &ModuleFileHeader::supp19_2, nullptr},
    {"45.45_supp", &ModuleFileHeader::supp45_45, nullptr},
    {"93.75_supp", &ModuleFileHeader::supp93_75, nullptr},
    {"187.5_supp", &ModuleFileHeader::supp187_5, nullptr},
    {"500_supp", &ModuleFileHeader::supp500, nullptr},
    {"1.5M_supp", &ModuleFileHeader::supp1_5M, nullptr},
    {"3M_supp", &ModuleFileHeader::supp3M, nullptr},
    {"6M_supp", &ModuleFileHeader::supp6M, nullptr},
    {"12M_supp", &ModuleFileHeader::supp12M, nullptr},
    {"Vendor_Name", nullptr, &ModuleFileHeader::vendorName},
    {"Model_Name", nullptr, &ModuleFileHeader::modelName},
    {"Revision", nullptr, &ModuleFileHeader::revision},
    {"Hardware_Release", nullptr, &ModuleFileHeader::hardwareRelease},
    {"Software_Release", nullptr, &ModuleFileHeader::softwareRelease},
    {"OrderNumber", nullptr, &ModuleFileHeader::orderNumber},
    {"Implementation_Type", nullptr, &ModuleFileHeader::implementationType},
    {"Bitmap_Device", nullptr, &ModuleFileHeader::bitmapDevice},
    {"Slave_Family", nullptr, &ModuleFileHeader::slaveFamily},
};

std::string Normalized(std::string text)
{
    NormalizeString(text);
    return text;
}

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

// The index of a "Text(<index>)" line, keyword in exactly this case.
bool ReadTextIndex(const std::string& line, int& index)
{
    const std::string text = lintaro::TrimLeft(line);
    return lintaro::ScanKeywordIndex(text, "Text", index);
}

}  // namespace

int CModel::ParseFile()
{
    std::string content;
    if (!ReadWholeFile(path, content)) return 0;

    std::string pending;
    bool continued = false;
    std::unique_ptr<CParamText> text;
    std::unique_ptr<CParameter> param;
    bool paramIdRead = false;
    bool paramRefused = false;
    std::unique_ptr<CModule> module;
    int moduleCounter = 0;
    int refCounter = 0;

    std::size_t pos = 0;
    while (pos < content.size()) {
        // Physical lines are read whole, however long.
        const std::size_t end = content.find('\n', pos);
        std::string piece = content.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? content.size() : end + 1;
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        for (char& c : piece)
            if (c == '\t') c = ' ';

        piece = lintaro::CutComment(piece);
        if (piece.empty()) continue;
        lintaro::TrimRight(piece);
        // A trailing backslash continues the line on the next one. A piece
        // that held only blanks keeps a pending continuation open.
        if (piece.empty() || piece.back() == '\\') {
            if (!piece.empty()) piece.pop_back();
            pending += piece;
            continued = true;
            continue;
        }
        std::string line;
        if (continued) {
            line = pending + piece;
            pending.clear();
            continued = false;
        } else {
            line = piece;
        }

        // Keywords are compared upper-cased, after any leading blanks.
        const std::string key = Normalized(line);

        if (keywordCount != 0) AssignMandatoryData(line);

        // Text lists.
        if (StartsWith(key, "PRMTEXT")) {
            text = std::make_unique<CParamText>();
            text->id(GetIntValue(line, 0));
            continue;
        }
        if (text) {
            if (lintaro::WithoutQuoted(key).find("ENDPRMTEXT") != std::string::npos) {
                const auto id = static_cast<std::uint16_t>(text->id());
                textTable.SetAt(id, std::move(text));
            } else if (StartsWith(key, "TEXT")) {
                int index = 0;
                // A line whose index cannot be read adds no text.
                if (ReadTextIndex(line, index)) {
                    std::string value = line;
                    index = AssignText(value);
                    text->SetText(static_cast<std::uint32_t>(index), value);
                }
            }
        }

        // Parameter definitions.
        if (StartsWith(key, "EXTUSERPRMDATA")) {
            param = std::make_unique<CParameter>();
            param->SetName(GetStringValue(line, ""));
            std::size_t at = sizeof("EXTUSERPRMDATA") - 1;
            lintaro::SkipBlanks(key, at);
            int id = 0;
            paramIdRead = at < key.size() && key[at] == '=' && lintaro::ScanInt(key, ++at, id);
            if (paramIdRead) param->SetId(id);
            paramRefused = false;
            continue;
        }
        if (param) {
            if (StartsWith(key, "ENDEXTUSERPRMDATA")) {
                // A definition without a readable number cannot be referred
                // to; one whose last type line was refused is not kept.
                if (paramIdRead && !paramRefused) {
                    const auto id = static_cast<std::uint16_t>(param->GetId());
                    parameterTable.SetAt(id, std::move(param));
                }
                param.reset();
            } else if (StartsWith(key, "PRM_TEXT_REF")) {
                param->SetTextRef(GetIntValue(line, -1));
            } else {
                paramRefused = AssignParamData(line, param.get()) == 0;
            }
        }

        // Modules.
        if (StartsWith(key, "MODULE")) {
            if (moduleCounter >= kMaxModules) {
                // One more module would take the number of the first: the
                // file is refused as a whole, as one that cannot be read.
                Clear();
                return 0;
            }
            module = std::make_unique<CModule>(this);
            module->name = GetStringValue(line, "");
            module->index = moduleCounter++;
            refCounter = 0;
            continue;
        }
        if (module) {
            if (StartsWith(key, "ENDMODULE")) {
                module->ApplyConstants();
                const auto index = static_cast<std::uint16_t>(module->index);
                moduleTable.SetAt(index, std::move(module));
                refCounter = 0;
            } else if (StartsWith(key, "EXT_MODULE_PRM_DATA_LEN")) {
                int length = GetIntValue(line, -1);
                if (length < 0 || length > kMaxModuleBytes) length = 0;
                module->dataLen = length;
            } else if (StartsWith(key, "EXT_USER_PRM_DATA_CONST")) {
                AssignModulePrmConst(line, module.get());
            } else if (StartsWith(key, "EXT_USER_PRM_DATA_REF")) {
                // Only references that could be read take a number, so the
                // numbers stay without gaps.
                if (!AssignModulePrmExt(line, module.get(), refCounter + 1)) continue;
                ++refCounter;
            }
        }
    }
    // Blocks still open at the end are dropped with their records.
    return 1;
}

int CModel::AssignMandatoryData(std::string line)
{
    // Every line meets this test, so the line is normalised once and only a
    // keyword it begins with is handed on.
    static const std::vector<std::string> upperKeywords = [] {
        std::vector<std::string> upper;
        for (const HeaderKeyword& entry : kHeaderKeywords) upper.push_back(Normalized(entry.keyword));
        return upper;
    }();
    const std::string normalized = Normalized(line);
    for (std::size_t i = 0; i < std::size(kHeaderKeywords); ++i) {
        if (!StartsWith(normalized, upperKeywords[i])) continue;
        const HeaderKeyword& entry = kHeaderKeywords[i];
        const int matched = entry.number ? AssignParam(line, entry.keyword, header.*entry.number, 0)
                                         : AssignParam(line, entry.keyword, header.*entry.text, std::string());
        if (matched) return 1;
    }
    return 0;
}

int CModel::AssignParam(std::string line, const char* keyword, int& field, int def)
{
    const std::string normalized = Normalized(line);
    if (!StartsWith(normalized, Normalized(keyword))) return 0;
    field = GetIntValue(normalized, def);
    --keywordCount;
    return 1;
}

int CModel::AssignParam(std::string line, const char* keyword, std::string& field, const std::string& def)
{
    if (!StartsWith(Normalized(line), Normalized(keyword))) return 0;
    // Texts keep their case.
    field = GetStringValue(line, def);
    --keywordCount;
    return 1;
}

int CModel::AssignText(std::string& line)
{
    int index = 0;
    ReadTextIndex(line, index);
    line = GetStringValue(line, "");
    return index;
}

int CModel::AssignParamData(std::string line, CParameter* param)
{
    int def = -1, min = -1, max = -1, bitFrom = -1, bitTo = -1;
    bool range = false;

    // "<type word> <default> <min>-<max>"; a list of allowed values gives
    // its first number as the minimum, and the whole list is kept so that
    // the dialog takes nothing else.
    std::size_t pos = 0;
    lintaro::SkipBlanks(line, pos);
    const std::size_t wordStart = pos;
    while (pos < line.size() && !lintaro::IsBlank(line[pos])) ++pos;
    const std::string word = line.substr(wordStart, pos - wordStart);
    std::vector<int> allowed;
    if (!word.empty() && lintaro::ScanInt(line, pos, def) && lintaro::ScanInt(line, pos, min)) {
        std::size_t at = pos;
        lintaro::SkipBlanks(line, at);
        if (pos < line.size() && line[pos] == '-') {
            ++pos;
            range = lintaro::ScanInt(line, pos, max);
        } else if (at < line.size() && line[at] == ',') {
            allowed.push_back(min);
            int value = 0;
            while (at < line.size() && line[at] == ',') {
                ++at;
                if (!lintaro::ScanInt(line, at, value)) break;
                allowed.push_back(value);
                lintaro::SkipBlanks(line, at);
            }
        }
    }
    param->SetAllowedValues(allowed);

    // Bit(3) or BitArea(4-7).
    const std::size_t open = word.find('(');
    if (open != std::string::npos && open >= 1) {
        const std::size_t close = word.find(')', open + 1);
        if (close != std::string::npos) {
            const std::string bits = word.substr(open + 1, close - open - 1);
            std::size_t at = 0;
            const std::size_t dash = bits.find('-');
            bool fromRead = false;
            bool toRead = false;
            if (dash != std::string::npos && dash >= 1) {
                fromRead = lintaro::ScanInt(bits, at, bitFrom);
                if (fromRead && at < bits.size() && bits[at] == '-') {
                    ++at;
                    toRead = lintaro::ScanInt(bits, at, bitTo);
                }
            } else {
                fromRead = lintaro::ScanInt(bits, at, bitFrom);
            }
            // A field lies within its one byte: a bit number outside 0 to 7
            // cannot be stored or computed with, so the definition is refused.
            if ((fromRead && (bitFrom < 0 || bitFrom > kLastBit)) || (toRead && (bitTo < 0 || bitTo > kLastBit))) {
                param->SetDefValue(def, min, max, -1, -1);
                param->SetHasLimits(false);
                param->SetType(MOD_BIT);
                return 0;
            }
        }
    }

    param->SetDefValue(def, min, max, bitFrom, bitTo);
    param->SetHasLimits(range);

    const std::string upper = Normalized(word);
    MOD_DATA_TYPE type = MOD_BIT;
    if (StartsWith(upper, "BITAREA")) type = MOD_BITAREA;
    if (StartsWith(upper, "UNSIGNED8")) type = MOD_UNSIGNED8;
    if (StartsWith(upper, "UNSIGNED16")) type = MOD_UNSIGNED16;
    if (StartsWith(upper, "UNSIGNED32")) type = MOD_UNSIGNED32;
    if (StartsWith(upper, "SIGNED8")) type = MOD_SIGNED8;
    if (StartsWith(upper, "SIGNED16")) type = MOD_SIGNED16;
    if (StartsWith(upper, "SIGNED32")) type = MOD_SIGNED32;
    param->SetType(type);
    return 1;
}

int CModel::AssignModulePrmData(std::string, CModule*) { return 1; }

int CModel::AssignModulePrmConst(std::string line, CModule* module)
{
    // The values start at the offset the line names (0 when it names none).
    int offset = 0;
    lintaro::ScanKeywordIndex(Normalized(line), "EXT_USER_PRM_DATA_CONST", offset);
    if (offset < 0 || offset >= kMaxModuleBytes) return 1;

    std::string values;
    for (char c : GetStringValue(line, ""))
        if (c != ' ') values += c;
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    while (start <= values.size() && bytes.size() < static_cast<std::size_t>(kMaxModuleBytes)) {
        std::size_t comma = values.find(',', start);
        if (comma == std::string::npos) comma = values.size();
        // An empty item is a zero byte, so the values after it keep their
        // places; only the empty end after a trailing comma is no value.
        if (comma > start || comma < values.size())
            bytes.push_back(static_cast<std::uint8_t>(ParseNumber(values.substr(start, comma - start))));
        start = comma + 1;
    }
    // The bytes are built when the module ends, whatever the order of its
    // length and constant lines.
    module->constants.emplace_back(static_cast<std::uint32_t>(offset), std::move(bytes));
    return 1;
}

int CModel::AssignModulePrmExt(std::string line, CModule* module, int ref)
{
    int offset = 0;
    if (!lintaro::ScanKeywordIndex(Normalized(line), "EXT_USER_PRM_DATA_REF", offset)) return 0;
    // The offset is kept in 16 bits: a larger one would wrap onto another
    // byte of the module, so such a line is no reference.
    if (offset < 0 || offset >= kMaxModuleBytes) return 0;
    const DWORD id = ParseNumber(GetStringValue(line, ""));
    // The id is added, so an id above 65535 carries into the offset.
    module->refTable.SetAt(static_cast<std::uint16_t>(ref), static_cast<std::uint32_t>(offset) * 65536u + id);
    module->refCount = ref;
    return 1;
}
