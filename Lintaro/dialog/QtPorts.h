#pragma once
// The library's message boxes and its module dialog, shown with Qt. Installed
// by the library's application object when the library is loaded.

void InstallQtPorts();
void RemoveQtPorts();
