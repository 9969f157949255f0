// The page set-up of a document (its "print info"): paper, orientation, margins and printer,
// kept in the saved document ("window state" -> "print info") and, for the shared page set-up,
// in the user default "PrintInfo", both as data in our own encoding. Data written by another
// program is kept byte for byte, and used with the default page, until the page-layout sheet
// replaces it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pagedoutput.h"

struct NMRdocument;
class QPrinter;

struct PrintInfo {
  std::string paper = "A4";  // page size name, or "Custom"
  double paperWidth = 595, paperHeight = 842;  // points, portrait
  int orientation = 0;                         // 0 portrait, 1 landscape
  double margins[4] = {18, 18, 18, 18};        // left, top, right, bottom, points
  std::string printer;                         // empty: the default printer
  // Data we could not read, written back unchanged.
  std::optional<std::vector<uint8_t>> foreign;

  // The sheet as oriented: width and height in points.
  double sheetWidth() const { return orientation ? paperHeight : paperWidth; }
  double sheetHeight() const { return orientation ? paperWidth : paperHeight; }
};

inline constexpr const char* kPrintInfoDefault = "PrintInfo";

// Our encoding of a page set-up; the foreign data itself when there is some.
std::vector<uint8_t> EncodePrintInfo(const PrintInfo& info);
// Any data gives a page set-up: unreadable or foreign data keeps its bytes with the default page;
// an absurd paper size gives the default paper, absurd margins the default margins.
PrintInfo DecodePrintInfo(const std::vector<uint8_t>& data);

// The page set-up of a document (none when it has none yet).
PrintInfo* DocumentPrintInfo(const NMRdocument& doc);
void SetDocumentPrintInfo(NMRdocument& doc, const PrintInfo& info);
// The application's shared page set-up: the one new documents copy.
PrintInfo& SharedPrintInfo();

// With no document the data becomes the shared page set-up; otherwise the document's.
void RestorePrintInfo(NMRdocument* doc, const std::vector<uint8_t>& data);
// The data saved for the document's page set-up; none when it has none.
std::optional<std::vector<uint8_t>> StorePrintInfo(const NMRdocument& doc);
// The document's page set-up, created on first use: the first time in a run the user default
// "PrintInfo" (when present and data) becomes the shared page set-up; the document takes a copy.
PrintInfo& EnsurePrintInfo(NMRdocument& doc);
// After the page-layout sheet ended with OK: the document's set-up becomes the shared one and
// is stored in the user defaults.
void KeepAsSharedPrintInfo(const NMRdocument& doc);

// The printable part of the document's sheet (sheet less margins); zero without a page set-up
// or when nothing printable is left.
PageSize GetAdjustedPageRect(const NMRdocument& doc);

// The paper, orientation, margins and printer of a page set-up given to a Qt printer.
void ToPrinter(const PrintInfo& info, QPrinter& printer);
// Gives the document core the page area of fixed-size documents (their page set-up) and the
// room windows may take on the screen.
void InstallPageSetupHooks();
