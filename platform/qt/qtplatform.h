// Installs the Qt implementations of the platform services (alerts, sounds, cursors, the
// clipboard, offscreen bitmaps, PDF documents, the redraw loop, the display probe). Called once the
// QApplication exists.
#pragma once

void InstallQtPlatform();
