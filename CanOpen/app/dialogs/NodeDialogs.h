#pragma once
// Puts the node, group and device-modules dialogs into the diagram's table of
// dialog openers; the application calls it once at start-up.
void RegisterNodeDialogs();
