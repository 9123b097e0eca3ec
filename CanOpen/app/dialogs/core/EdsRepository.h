#pragma once
// The EDS repository: a folder of EDS files that the device browsers list by
// vendor. Only a few header keys of each file are read here (vendor, product,
// numbers, description, comment lines); the full import of a device is the
// model's job.
#include <string>
#include <vector>

#include "EdsInfo.h"

// Reads the header keys of one EDS file into record (path set, description
// emptied first). Returns the vendor text; empty when the file cannot be read
// or names no vendor in its [DeviceInfo] section. Keys are matched without
// regard to case, values are kept as written; line ends (LF or CR LF) are not
// part of a value. The bitmap path is the file's path with the extension
// "bmp" when such a file can be opened, else empty.
std::string ReadEdsHeader(const std::string& path, __eds_info__& record);

// The files of one vendor, in the order the scan met them.
struct EdsVendorFiles {
    std::string vendor;
    std::vector<__eds_info__> files;
};

struct EdsRepositoryScan {
    std::string folder;                  // the folder scanned, as given
    std::vector<EdsVendorFiles> vendors; // first-seen order; names compared exactly
    // The last vendor whose name, upper-cased and trimmed, contains "TARN";
    // -1 when none does. The embedded browser selects it after a scan.
    int preselect = -1;
};

// Reads the header of every "*.eds" file of folder (the extension in any
// case; files in name order) and groups the files that name a vendor.
// A missing or unreadable folder gives no vendors.
EdsRepositoryScan ScanEdsRepository(const std::string& folder);

// Positions of scan.vendors in the order the vendor tree shows them: by name
// without regard to case (names that differ only in case keep their order).
std::vector<int> SortedVendorOrder(const EdsRepositoryScan& scan);

// The repository folder by default: the program's folder followed by "EDS/".
std::string DefaultRepositoryFolder(const std::string& programFolder);
// The folder a browser starts in: for an empty start path the stored folder
// (when there is one) or the default; for any other start path the default.
std::string RepositoryFolder(const std::string& startPath, const std::string* storedFolder,
                             const std::string& programFolder);
