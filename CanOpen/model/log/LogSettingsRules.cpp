/*
 * Checks a proposed program log path and device log extension. Each check returns why the value is
 * refused, or an empty string when it is allowed. The path check looks at the file-system entry
 * itself without following links; the extension check is text only. LogPlainText flattens a text
 * to one line for messages.
 */
#include "LogSettingsRules.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& ending)
{
    if (text.size() < ending.size()) return false;
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[text.size() - ending.size() + i]);
        // Only the text's side is lowered, so ending must be given in lower case: ".LOG" as an
        // ending would never match.
        if (std::tolower(c) != ending[i]) return false;
    }
    return true;
}

}  // namespace

const char* const kLogPathRule =
    "The program log must be a file whose name ends in \".log\" or \".txt\" and that, if it exists, is a regular "
    "file (not a link, folder or device).";
const char* const kLogExtensionRule =
    "The device log extension must be a plain file extension (letters, digits, \"_\" and \"-\", with or without a "
    "leading \".\") other than \"eds\" or \"dcf\".";

std::string LogPlainText(const std::string& text)
{
    std::string plain = text;
    for (char& c : plain) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below space and DEL become '?', so "a\nb" gives "a?b"; bytes from 0x80 up are
        // kept, so multi-byte text survives.
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return plain;
}

std::string LogPathRefusal(const std::string& path)
{
    if (path.empty()) return {};  // no program log: nothing is written
    const std::string name = std::filesystem::path(path).filename().string();
    if (!EndsWithNoCase(name, ".log") && !EndsWithNoCase(name, ".txt"))
        return "its name does not end in \".log\" or \".txt\"";
    std::error_code ec;
    // symlink_status does not follow a link, so a link shows up as symlink instead of as its
    // target. The error_code form does not throw.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    switch (status.type()) {
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::regular:
        return {};
    case std::filesystem::file_type::symlink:
        return "it is a symbolic link";
    case std::filesystem::file_type::directory:
        return "it is a folder";
    default:
        // Block and character devices, fifos, sockets and unknown types are refused. A status that
        // could not be read comes back as type none, lands here too, and is reported through ec.
        return ec ? "it cannot be checked" : "it is not a regular file";
    }
}

std::string LogExtensionRefusal(const std::string& extension)
{
    if (extension.empty()) return {};  // no device logs
    // One leading dot is dropped, so ".log" and "log" are the same; ".." leaves ".", which then
    // fails the character check.
    const std::string bare = extension.front() == '.' ? extension.substr(1) : extension;
    if (bare.empty()) return "it is not a plain file extension";
    std::string lower;
    for (char c : bare) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (!plain) return "it is not a plain file extension";
        lower += static_cast<char>(std::tolower(byte));
    }
    // Compared after lowering, so "EDS" and ".Dcf" are refused too.
    if (lower == "eds" || lower == "dcf") return "device logs would replace the EDS files";
    return {};
}
