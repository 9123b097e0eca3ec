#pragma once
// Puts the device dialogs (object dictionary, PLC parameters, CANopen
// manager, heartbeat) into the diagram controller's table of openers. Called
// at start-up; an entry a test has set already is kept.
void InstallDeviceDialogs();
