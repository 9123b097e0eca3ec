/*
 * Converts description file bytes to UTF-8 through the codec, then to a QString.
 */
#include "FileText.h"

#include "FileTextCodec.h"

QString FromFileText(const std::string& bytes) { return QString::fromStdString(FileTextToUtf8(bytes)); }
