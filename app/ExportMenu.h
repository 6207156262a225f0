#pragma once
// Wires the "Datenexport" items and "Auf Update prüfen" of the main window.

class ExportCommands;
class TFMain;

// Connects the menu items; the commands live as long as the window.
ExportCommands &installExportCommands(TFMain &w);
// The window's commands (nullptr before installExportCommands).
ExportCommands *exportCommandsOf(TFMain &w);
