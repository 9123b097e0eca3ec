#pragma once
// What the node properties dialog shows about a device's EDS file.
#include <string>

struct __eds_info__ {
    std::string edsPath;
    std::string vendorName;
    std::string productName;
    std::string productNumber;
    std::string revision;
    std::string description;
    std::string bitmapPath;
    std::string comment;

    void Empty()
    {
        edsPath.clear();
        vendorName.clear();
        productName.clear();
        productNumber.clear();
        revision.clear();
        description.clear();
        bitmapPath.clear();
        comment.clear();
    }
};
