#pragma once
// Texts from description files are bytes: shown as UTF-8 when they are valid
// UTF-8, else as Windows-1252, which most older files use.
#include <QString>
#include <string>

QString FromFileText(const std::string& bytes);
